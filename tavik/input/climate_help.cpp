// help: the five pages of help text offered at the climate mask question.
#include <array>
#include <string_view>

#include "tavik/input/climate_mask.h"
#include "textio/io.h"

namespace tavik {
namespace {

using textio::kConsole;

// One page: its text lines (written from column 5), then its example masks under the ruler.
struct HelpPage {
  // The page lines are written without any values, so each word has to stand as a literal in the
  // format; the slash in front leaves an empty line above the page.
  std::string_view text;      // format of the text lines
  std::string_view examples;  // format of the example masks (from column 2)
};

// The masks can be checked against scan_mask, which counts closing flags once a 2 or 3 is present:
// 00003333111311133333 skips January to April, then gives 4 single months, 2 closed groups and 4
// single months, the 10 variables its text promises. Trailing zeroes count towards the length:
// 0000111100000000 has 16 positions, spans (16 + 11) / 12 = 2 calendar years and starts at
// position 5, so mask_years labels data from 1950 with 1951 onwards.
constexpr std::array<HelpPage, 5> kPages{{
    {"(/t5,'The climate mask sets the climatic years or seasons that are made'/"
     "t5,'from each monthly dataset. A dendroclimatic year may run up to 60'/"
     "t5,'months (five calendar years), one flag per month under the ruler.'/"
     "t5,'When the year does not begin in January, zeroes must pad its start;'/"
     "t5,'inner months can be skipped with zeroes too. Return ends the mask.'/"
     "t5,'Example: prior May to current August as 16 monthly variables:')",
     "(1x,'00001111111111111111')"},
    {"(/t5,'Seasons: a group of 1s closed by a 2 becomes one variable holding'/"
     "t5,'the SUM of its months; closed by a 3 it holds the AVERAGE of its'/"
     "t5,'months. The 16 monthly variables above drop to 4 seasons:')",
     "(1x,'00001112111211121112'/1x,'00001113111311131113')"},
    {"(/t5,'Seasons and single months can be mixed. When they are, every single'/"
     "t5,'month must be a 2 or a 3 of its own. Here 16 variables become 10:'/"
     "t5,'four single months, two 4-month averages and four single months.')",
     "(1x,'00003333111311133333')"},
    {"(/t5,'Months can be skipped anywhere, but the gaps must be zeroes, not'/"
     "t5,'blanks: a blank ends the mask. The first mask keeps prior May-August'/"
     "t5,'and current May-August; the second mixes a season (prior May-July),'/"
     "t5,'single months (August, November, February) and a season (May-Aug).')",
     "(1x,'00001111000000001111'/1x,'00001122002002001112')"},
    {"(/t5,'Lead or lag variables: zeroes after the selected months that reach'/"
     "t5,'into the next calendar year lag them one year; zeroes that reach into'/"
     "t5,'the third calendar year lag them two years.')",
     "(1x,'0000111100000000'/1x,'0000111100000000000000000')"},
}};

}  // namespace

void help() {
  for (std::size_t page = 0; page < kPages.size(); ++page) {
    textio::write(kConsole, kPages[page].text);
    // Ruler and masks both start in column 2, which puts each flag under its month letter; moving
    // one means moving the other.
    textio::write(kConsole, "(/1x,a)", kMonthRuler);
    textio::write(kConsole, kPages[page].examples);
    // The last page returns here, before the question, because no page is left to offer.
    if (page + 1 == kPages.size()) {
      textio::write(kConsole, "(/t5,'I hope this is enough information to help you out.'/)");
      return;
    }
    textio::write(kConsole, "(/t5,'More help? Y/N: ',$)");
    textio::Text answer(1);
    textio::read_answer(answer);
    // Only N or n ends the help; any other character, a blank included, goes on to the next page.
    if (answer[0] == 'N' || answer[0] == 'n') return;
  }
}

}  // namespace tavik
