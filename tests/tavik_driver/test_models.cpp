// Tests of the method question, the verification-length question and the regression and
// verification of point-by-point models, interactive and replayed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "tavik/driver/models.h"
#include "tavik/driver/verification.h"
#include "tavik/kernel/verify.h"

namespace {

using namespace model_test;

// The question is padded with blanks to column 44 before the arrow, so what is typed starts at
// column 49. A text longer than 44 characters would be cut, since resize works both ways.
std::string prompt(std::string text) {
  text.resize(44, ' ');
  return text + "==> ";
}

// The whole text of one asking. The tests compare the console with copies of it placed end to end,
// so a message added between two askings would also fail them.
const std::string kMethodPrompt =
    "\n You may reconstruct a field of predictands one by\n one or jointly using predictand "
    "eigenvectors. The\n former is the point-by-point method championed by\n T.J. Pell. The "
    "latter is the orthogonal spatial\n regression method of M.D. Osterby. Take your choice:\n"
    "    Point-by-Point Regression      (1)\n" +
    prompt("    Orthogonal Spatial Regression  (2)");

TEST_F(ModelTest, MethodQuestionAsksUntilOneOrTwoAndReplaysAsRead) {
  char c = ' ';
  // Three lines are typed: "x" and the blank one are refused and "1" is taken, hence three copies
  // of the menu on the console. The log gets one line, for the accepted answer, so a replay never
  // meets the refused ones.
  Outcome o = run("x\n\n1\n", [&] { c = tavik::ask_method(tavik::Dialogue('N')); });
  EXPECT_EQ(c, '1');
  EXPECT_EQ(o.console, kMethodPrompt + kMethodPrompt + kMethodPrompt);
  EXPECT_EQ(o.log, at(" Point-by-Point Regression:", 38, "1") + "\n");
  EXPECT_EQ(o.listing, "\n         Point-by-Point Regression option chosen\n");

  o = run("2\n", [&] { c = tavik::ask_method(tavik::Dialogue('N')); });
  EXPECT_EQ(c, '2');
  EXPECT_EQ(o.log, at(" Orthogonal Spatial Regression:", 38, "2") + "\n");
  EXPECT_EQ(o.listing, "\n         Orthogonal Spatial Regression option chosen\n");

  // Replay: the code from column 38, nothing shown, the listing line as in interactive mode.
  const std::string log = at(" any label", 38, "2") + "\n";
  // Nothing is typed here; the last argument supplies the old log. Its label matches neither of
  // the two that ask_method writes, which shows that the replay goes by the column and not by the
  // label.
  o = run("", [&] { c = tavik::ask_method(tavik::Dialogue('Y')); }, &log);
  EXPECT_EQ(c, '2');
  EXPECT_EQ(o.console, "");
  EXPECT_EQ(o.listing, "\n         Orthogonal Spatial Regression option chosen\n");
  // A replayed code other than 1 or 2 is used as read, without a listing line.
  const std::string odd = at(" x", 38, "7") + "\n";
  // The lower-case flag starts a replay too.
  o = run("", [&] { c = tavik::ask_method(tavik::Dialogue('y')); }, &odd);
  EXPECT_EQ(c, '7');
  EXPECT_EQ(o.listing, "");

  // "/" ends the run without a stop text; "B" and "H" are ordinary (refused) answers.
  o = run("B\nH\n/\n", [&] { tavik::ask_method(tavik::Dialogue('N')); });
  // The stop text is a single blank, not an empty string. The log stays empty because neither the
  // two refused answers nor the "/" is written to it.
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.stop_text, " ");
  EXPECT_EQ(o.log, "");
}

TEST_F(ModelTest, VerificationLengthQuestionAndTheAppendToAnOldLogThatLacksIt) {
  char c = ' ';
  // Interactive: a blank answer becomes "s"; any other character is kept, "/" too.
  const std::string p =
      "\n" + prompt(" Long (L) or Short (S) verification output");
  // Each typed line is taken at the first asking, even "x", so the console holds the prompt once.
  // Here "/" is an answer like any other, whereas the method question ends the run on it.
  for (const auto& [typed, want] : std::vector<std::pair<std::string, char>>{
           {"\n", 's'}, {"L\n", 'L'}, {"l\n", 'l'}, {"x\n", 'x'}, {"/\n", '/'}}) {
    Outcome o = run(typed, [&] { c = tavik::ask_verification_length(tavik::Dialogue('N')); });
    EXPECT_EQ(c, want) << typed;
    EXPECT_EQ(o.console, p);
    EXPECT_EQ(o.log, at(" verification output length:", 38, std::string(1, want)) + "\n");
  }
  // Replay: the character of column 38.
  std::string log = at(" verification output length:", 38, "L") + "\n";
  Outcome o = run("", [&] { c = tavik::ask_verification_length(tavik::Dialogue('Y')); }, &log);
  EXPECT_EQ(c, 'L');
  // The old log already held the answer, so nothing may be appended to it.
  EXPECT_EQ(o.old_log, log);
  EXPECT_EQ(o.console, "");
  // Replay at the end of the old log: "s", and the log gains the line once.
  const std::string head = at(" Calibration last year:", 35, "1950") + "\n";
  log = head;
  // The log's one line is read first, which leaves the unit at its end. The question's own read
  // then meets end of file, the case in which the default is taken and the log extended.
  o = run("", [&] {
    textio::Text skip(80);
    textio::read(tavik::kOldLogUnit, "(a)", skip);
    c = tavik::ask_verification_length(tavik::Dialogue('Y'));
  }, &log);
  EXPECT_FALSE(o.fatal) << o.fatal_text;
  EXPECT_EQ(c, 's');
  // The appended label begins with a capital V, while the interactive one above begins with a
  // small v. Replay is not affected, as the answer is found by its column.
  const std::string added = at(" Verification output length:", 38, "s") + "\n";
  EXPECT_EQ(o.old_log, head + added);
  // A later replay of the same log finds the line and leaves the log as it is.
  log = o.old_log;
  // The log now has two lines: the first read takes the calibration year and the question reads
  // the appended one. Were the line appended again, every replay would lengthen the log.
  o = run("", [&] {
    textio::Text skip(80);
    textio::read(tavik::kOldLogUnit, "(a)", skip);
    c = tavik::ask_verification_length(tavik::Dialogue('Y'));
  }, &log);
  EXPECT_EQ(c, 's');
  EXPECT_EQ(o.old_log, head + added);
}

// An old log whose last line has no line end: the appended line starts a line of its own.
TEST_F(ModelTest, VerificationLengthAppendAfterALastLineWithoutLineEnd) {
  // The year fills columns 35 to 38. Without a line feed in front, the appended text would join
  // this line, whose column 38 holds the "0" of 1950 and not the answer.
  const std::string head = at(" Calibration last year:", 35, "1950");
  const std::string log = head;  // no line feed
  char c = ' ';
  const Outcome o = run("", [&] {
    textio::Text skip(80);
    textio::read(tavik::kOldLogUnit, "(a)", skip);
    c = tavik::ask_verification_length(tavik::Dialogue('Y'));
  }, &log);
  EXPECT_FALSE(o.fatal) << o.fatal_text;
  EXPECT_EQ(c, 's');
  EXPECT_EQ(o.old_log, head + "\n" + at(" Verification output length:", 38, "s") + "\n");
}

// The verification years are those of the common period outside the calibration years. With
// 1900-1999 in common and calibration 1903-1997, block 1 has 1903 - 1900 = 3 years (1900-1902) and
// block 2 has 1999 - 1997 = 2 years (1998-1999). Calibration over the whole common period leaves
// two empty blocks.
TEST_F(ModelTest, VerificationPeriodBlocks) {
  struct Case {
    int common_first, common_last, cal_first, cal_last;
    tavik::VerificationPeriod want;
  };
  const std::vector<Case> cases{
      {1900, 1999, 1900, 1999, {}},
      {1900, 1999, 1902, 1997, {1900, 1901, 2, 1998, 1999, 2}},
      {1900, 1999, 1903, 1997, {1900, 1902, 3, 1998, 1999, 2}},
      {1900, 1999, 1900, 1989, {0, 0, 0, 1990, 1999, 10}},
      {1900, 1999, 1910, 1999, {1900, 1909, 10, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    tavik::CalibratedRun r;
    r.common_first = c.common_first;
    r.common_last = c.common_last;
    r.cal_first = c.cal_first;
    r.cal_last = c.cal_last;
    const tavik::VerificationPeriod v = tavik::verification_period(r);
    EXPECT_EQ(v.count1, c.want.count1);
    EXPECT_EQ(v.count2, c.want.count2);
    // The years of a block are compared only if it has any; for an empty block the count alone
    // matters.
    if (v.count1 > 0) {
      EXPECT_EQ(std::pair(v.first1, v.last1), std::pair(c.want.first1, c.want.last1));
    }
    if (v.count2 > 0) {
      EXPECT_EQ(std::pair(v.first2, v.last2), std::pair(c.want.first2, c.want.last2));
    }
  }
}

// Pearson r of two series.
double pearson(const std::vector<double>& a, const std::vector<double>& b) {
  const double n = static_cast<double>(a.size());
  double ma = 0, mb = 0;
  // The length of a governs both series, so b must have at least as many values. Neither series
  // may be empty or constant, or the quotient at the end is 0/0.
  for (std::size_t i = 0; i < a.size(); ++i) ma += a[i] / n, mb += b[i] / n;
  double sab = 0, saa = 0, sbb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    sab += (a[i] - ma) * (b[i] - mb);
    saa += (a[i] - ma) * (a[i] - ma);
    sbb += (b[i] - mb) * (b[i] - mb);
  }
  // The sums need no divisor: n or n - 1 would cancel between numerator and denominator.
  return sab / std::sqrt(saa * sbb);
}

// Point-by-point regression and verification on two blocks (1910-1919, 1950-1959) with long
// output: the statistics against independent sums, the listing and the replay of the log.
TEST_F(ModelTest, PointByPointVerificationOnTwoBlocksAndItsReplay) {
  // Three predictors over 1900-1959 and two predictands over 1910-1959 have 1910-1959 in common.
  // Calibration on 1920-1949 then leaves ten years at each end.
  SyntheticRun s(3, 2, 1900, 60, 1910, 50);
  tavik::ModelResults m;
  // The answers are taken strictly in order: the method, screen's questions, a blank for each of
  // screen's two pauses, the length, and a blank for the pause after each of the two models. One
  // more or one fewer shifts all that follow.
  const std::string typed = "1\n" + kScreenAnswers + "\n\nL\n\n\n";
  const Outcome o = run(typed, [&] {
    tavik::CalibratedRun& r = s.prepare(1920, 1949);
    tavik::regress_and_verify(r, m);
  });
  ASSERT_FALSE(o.stopped) << o.stop_text << o.console;
  ASSERT_FALSE(o.fatal) << o.fatal_text;
  ASSERT_EQ(m.n_models, 2);
  EXPECT_EQ(m.length, 'L');
  EXPECT_NE(o.console.find("\n The verification periods are: 1910 - 1919  and  1950 - 1959\n"),
            std::string::npos);
  EXPECT_NE(o.listing.find("\n         Verification will be performed on   2 calibrated models\n"),
            std::string::npos);
  EXPECT_EQ(count_of(o.listing, "Verification tests for predictand "), 2);
  EXPECT_NE(o.listing.find("Now on the verification period data: 1910 - 1919 and 1950 - 1959"),
            std::string::npos);
  // Two pauses after the models (long output, two predictands, interactive).
  EXPECT_EQ(count_of(o.console, " <ret> to continue or / to stop"), 2 + 2);  // screen's too
  // The value stands in column 38, so the first log line is 38 characters and a line feed, 39 in
  // all.
  EXPECT_EQ(o.log.substr(0, 39), at(" Point-by-Point Regression:", 38, "1") + "\n");
  EXPECT_NE(o.log.find(at(" verification output length:", 38, "L") + "\n"), std::string::npos);
  // Four listing tables with one row per model.
  for (const char* t : {"Calibration Period Results On Undifferenced Data\n",
                        "Calibration Period Results On 1st-differenced Data\n",
                        "Verification Period Results On Undifferenced Data\n",
                        "Verification Period Results On 1st-differenced Data\n"})
    EXPECT_EQ(count_of(o.listing, t), 1) << t;

  // Independent statistics from the reconstruction and the actual values.
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    // The model list holds predictand numbers counted from 1, so column p - 1 has the actual
    // values, while the reconstruction has one column per model, counted from 0.
    const int p = m.model_list[k];
    EXPECT_EQ(m.model_list_copy[k], k + 1);
    std::vector<double> ca, cr, va, vr;
    for (int y = 1920; y <= 1949; ++y) {
      // Rows count from different years: 1920 is row 10 of the predictands, which start in 1910,
      // but row 20 of the reconstruction, which starts in 1900.
      ca.push_back(s.y(y - 1910, p - 1));
      cr.push_back(m.recon(y - 1900, k));
    }
    for (int y : {1910, 1911, 1912, 1913, 1914, 1915, 1916, 1917, 1918, 1919, 1950, 1951, 1952,
                  1953, 1954, 1955, 1956, 1957, 1958, 1959}) {
      va.push_back(s.y(y - 1910, p - 1));
      vr.push_back(m.recon(y - 1900, k));
    }
    // The last index picks the table: 0 and 1 are calibration, undifferenced and differenced, 2
    // and 3 the same for verification. The tolerances allow for sums made here in 8-byte
    // arithmetic.
    EXPECT_NEAR(m.results.stat(k, tavik::kStatPearsonR, 0), pearson(ca, cr), 1e-4);
    EXPECT_NEAR(m.results.stat(k, tavik::kStatPearsonR, 2), pearson(va, vr), 1e-4);
    double cal_mean = 0, sse = 0, ssr = 0;
    // The mean of the calibration years, not of the verification years, is the yardstick in ssr. A
    // reconstruction no better than that constant gives 0, and a worse one a negative value.
    for (double v : ca) cal_mean += v / ca.size();
    for (std::size_t i = 0; i < va.size(); ++i) {
      sse += (va[i] - vr[i]) * (va[i] - vr[i]);
      ssr += (va[i] - cal_mean) * (va[i] - cal_mean);
    }
    EXPECT_NEAR(m.results.stat(k, tavik::kStatRe, 2), 1 - sse / ssr, 1e-3);
    // Differences never span the two blocks: 9 + 9 differences.
    std::vector<double> da, dr;
    // Entries 0-9 are 1910-1919 and 10-19 are 1950-1959. With i stopping at 8, the step from entry
    // 9 to entry 10, which is 1950 minus 1919, is left out.
    for (int b = 0; b < 2; ++b)
      for (int i = 0; i < 9; ++i) {
        da.push_back(va[b * 10 + i + 1] - va[b * 10 + i]);
        dr.push_back(vr[b * 10 + i + 1] - vr[b * 10 + i]);
      }
    EXPECT_NEAR(m.results.stat(k, tavik::kStatPearsonR, 3), pearson(da, dr), 1e-4);
    // Calibration moments (divisor n - 1) and the summary row.
    double mr = 0, vr2 = 0;
    for (double v : cr) mr += v / cr.size();
    for (double v : cr) vr2 += (v - mr) * (v - mr) / (cr.size() - 1);
    EXPECT_NEAR(m.results.recon_mean[k], mr, 1e-4);
    EXPECT_NEAR(m.results.recon_sd[k], std::sqrt(vr2), 1e-4);
    const double r = pearson(ca, cr);
    // Column 2 of the summary row is the squared calibration correlation, columns 0 and 1 are the
    // predictand's coordinates, and column 6 repeats the verification statistic checked above.
    EXPECT_NEAR(m.results.summary(k, 2), r * r, 1e-4);
    EXPECT_FLOAT_EQ(m.results.summary(k, 0), s.ycoords(p - 1, 0));
    EXPECT_FLOAT_EQ(m.results.summary(k, 6), m.results.stat(k, tavik::kStatRe, 2));
  }

  // The replay of the log gives the same listing and results.
  SyntheticRun s2(3, 2, 1900, 60, 1910, 50);
  tavik::ModelResults m2;
  // No input is typed, so a question or pause that still waited for an answer would find none. The
  // same arithmetic on the same data must give equal values, hence the exact comparisons below.
  const Outcome o2 = run("", [&] {
    tavik::CalibratedRun& r = s2.prepare(1920, 1949, 'Y');
    tavik::regress_and_verify(r, m2);
  }, &o.log);
  ASSERT_FALSE(o2.stopped) << o2.stop_text;
  ASSERT_FALSE(o2.fatal) << o2.fatal_text;
  EXPECT_EQ(o2.listing, o.listing);
  EXPECT_EQ(o2.old_log, o.log);
  EXPECT_EQ(count_of(o2.console, "<ret> to continue"), 0);
  for (int k = 0; k < 2; ++k)
    for (int t = 0; t < 4; ++t)
      for (int st = 0; st < 19; ++st)
        EXPECT_EQ(m2.results.stat(k, st, t), m.results.stat(k, st, t));
}

// Fewer than 5 verification years: the count reported, only the calibration statistics, no
// tables, no length question; 3 + 2 years verify on two blocks.
TEST_F(ModelTest, InsufficientVerificationYears) {
  struct Case {
    int cal_first, cal_last, count;
  };
  // Calibration on 1912-1957 leaves 1910-1911 and 1958-1959, 2 + 2 = 4 years, one short of the
  // five needed. Calibration on all fifty years leaves none.
  for (const Case& c : std::vector<Case>{{1910, 1959, 0}, {1912, 1957, 4}}) {
    SCOPED_TRACE(c.count);
    SyntheticRun s(3, 2, 1900, 60, 1910, 50);
    tavik::ModelResults m;
    // The input ends with the two blanks for screen's pauses: with too few years there is neither
    // a length question nor a pause after a model.
    const Outcome o = run("1\n" + kScreenAnswers + "\n\n", [&] {
      tavik::regress_and_verify(s.prepare(c.cal_first, c.cal_last), m);
    });
    ASSERT_FALSE(o.stopped) << o.stop_text;
    // The message prints the count in a field of two characters, so 4 appears as " 4".
    const std::string n = (c.count < 10 ? " " : "") + std::to_string(c.count);
    EXPECT_NE(o.console.find("\n Insufficient data for verification, only " + n + " years\n"),
              std::string::npos);
    EXPECT_NE(o.listing.find("\n         Insufficient data for verification, only " + n +
                             " years\n"),
              std::string::npos);
    EXPECT_EQ(o.listing.find("Results On"), std::string::npos);
    EXPECT_EQ(o.log.find("verification output length"), std::string::npos);
    EXPECT_EQ(m.length, 's');
    for (int k = 0; k < m.n_models; ++k) {
      // The summary tables are what renumber the copy from 1 to n. They are not printed here, so
      // it still equals the model list.
      EXPECT_EQ(m.model_list_copy[k], m.model_list[k]);
      // Columns 0 to 4 of the summary come from the calibration side and are filled even now;
      // columns 5 to 9 belong to verification and stay zero.
      EXPECT_NE(m.results.summary(k, 2), 0.0f);
      for (int col = 5; col < 10; ++col) EXPECT_EQ(m.results.summary(k, col), 0.0f);
      EXPECT_EQ(m.results.stat(k, 0, 2), 0.0f);  // tables 2 to 4 not filled
    }
  }
  SyntheticRun s(3, 2, 1900, 60, 1910, 50);
  tavik::ModelResults m;
  // 1910-1912 and 1958-1959 make 3 + 2 = 5 years, just enough. The length question is therefore
  // asked, and the third blank answers it; short output brings no pauses that would need more
  // input.
  const Outcome o = run("1\n" + kScreenAnswers + "\n\n\n", [&] {
    tavik::regress_and_verify(s.prepare(1913, 1957), m);
  });
  EXPECT_NE(o.console.find(" The verification periods are: 1910 - 1912  and  1958 - 1959"),
            std::string::npos);
  EXPECT_EQ(m.length, 's');  // the blank answer
}

// A block of one year gives no difference; the differenced verification years of block 1
// (1 year) and block 2 (10 years) are the nine differences of block 2.
TEST_F(ModelTest, DifferencesStayWithinTheirBlock) {
  SyntheticRun s(2, 1, 1900, 60, 1900, 60);
  tavik::CalibratedRun& r = s.prepare(1901, 1949);
  // The setup keeps a pointer to the run, so s must outlive it.
  tavik::VerificationSetup setup{&r, tavik::verification_period(r), 's'};
  ASSERT_EQ(setup.period.count1, 1);
  ASSERT_EQ(setup.period.count2, 10);
  std::vector<float> recon(60);
  for (int t = 0; t < 60; ++t) recon[t] = s.y(t, 0) * 0.9f + 0.1f * std::sin(static_cast<float>(t));
  tavik::VerificationResults res(1);
  tavik::Matrix<float> pair = tavik::make_pair_matrix(r, setup.period);
  run("", [&] {
    // Results go to row 0, and 1 is the predictand number for the headings. Each series is passed
    // with the year of its first value, which lets the two start in different years.
    tavik::verify_model(setup, tavik::VerificationPass::PointByPoint, 0, 1,
                        {s.y.view().col(0), 1900, recon.data(), 1900}, pair, res);
  });
  // The same table from verify on the nine differences directly.
  tavik::Matrix<float> direct(9, 7);
  for (int i = 0; i < 9; ++i) {
    // Row 50 is 1950, so the pairs run from 1951 minus 1950 to 1959 minus 1958. Actual differences
    // go in column 0 and reconstructed ones in column 1.
    const int t = 50 + i;
    direct(i, 0) = s.y(t + 1, 0) - s.y(t, 0);
    direct(i, 1) = recon[t + 1] - recon[t];
  }
  float dsum = 0;
  // The 49 calibration years 1901-1949 give 48 differences, from 1902 minus 1901 on. The sum could
  // be shortened to last minus first, but the rounding would differ, and the results are compared
  // exactly below.
  for (int i = 0; i < 48; ++i) dsum += s.y(i + 2, 0) - s.y(i + 1, 0);
  std::vector<float> mm(2), sd(2), st(tavik::kStatCount);
  tavik::Matrix<float> cm(2, 2);
  // A difference carries the later of its two years. Block 1, the single year 1900, becomes 0
  // values from 1901, and block 2 becomes 9 values from 1951.
  tavik::verify(direct, dsum / 48.0f, 0, 1901, 9, 1951, mm, sd, cm, 's', 6, st);
  for (int i = 0; i < tavik::kStatCount; ++i) EXPECT_EQ(res.stat(0, i, 3), st[i]) << i;
}

// Only block 2: verify gets a first block of 0 years and the long output names one block.
TEST_F(ModelTest, LongOutputOfOneVerificationBlock) {
  SyntheticRun s(2, 1, 1900, 60, 1900, 60);
  tavik::CalibratedRun& r = s.prepare(1900, 1949);
  tavik::VerificationSetup setup{&r, tavik::verification_period(r), 'L'};
  ASSERT_EQ(setup.period.count1, 0);
  std::vector<float> recon(60);
  for (int t = 0; t < 60; ++t) recon[t] = s.y(t, 0) + 0.2f * std::cos(static_cast<float>(t));
  tavik::VerificationResults res(1);
  tavik::Matrix<float> pair = tavik::make_pair_matrix(r, setup.period);
  const Outcome o = run("", [&] {
    // The number 4 goes into the headings although the run has one predictand; the results still
    // go to row 0. The Scores pass selects the eigenvector heading.
    tavik::verify_model(setup, tavik::VerificationPass::Scores, 0, 4,
                        {s.y.view().col(0), 1900, recon.data(), 1900}, pair, res);
  });
  const std::string listing_head =
      "\n\n         Verification tests for predictand   4\n\n"
      "         The predictand eigenvector scores:\n\n"
      "         First on the calibration period data: 1900 - 1949\n\n"
      "         undifferenced actual and reconstructed data:\n";
  EXPECT_EQ(o.listing.substr(0, listing_head.size()), listing_head);
  EXPECT_NE(o.listing.find("\n         Now on the verification period data: 1950 - 1959\n"),
            std::string::npos);
  EXPECT_EQ(o.listing.find(" and 1950"), std::string::npos);
  // One such heading belongs to the calibration years and one to the verification years.
  EXPECT_EQ(count_of(o.listing, "1st-differenced actual and reconstructed data:"), 2);
  EXPECT_NE(o.console.find("\n Verification tests for predictand   4\n\n First on the "
                           "predictand eigenvector scores:\n"),
            std::string::npos);
  EXPECT_NE(o.console.find("\n Now on the verification period data: 1950 - 1959\n"),
            std::string::npos);
}

TEST_F(ModelTest, SummaryTablesOnTheConsoleOnlyUpToTwentyModels) {
  // 20 is the last count whose tables appear on the console and 21 the first whose tables go to
  // the listing alone.
  for (int n : {3, 20, 21}) {
    SCOPED_TRACE(n);
    tavik::VerificationResults res(n);
    tavik::Matrix<float> coords(25, 2);
    std::vector<std::int32_t> p(n), copy(n, 0);
    for (int k = 0; k < n; ++k) {
      // The numbers run 1, 2, 4, 5 and so on, so from the third model on a model's position and
      // its predictand differ. With 21 models the last is 22, within the 25 coordinate rows.
      p[k] = k < 2 ? k + 1 : k + 2;  // predictand 3 has no model
      for (int t = 0; t < 4; ++t) res.stat(k, 0, t) = -0.5f;
      res.stat(k, tavik::kStatRe, 2) = 0.25f;
    }
    for (int j = 0; j < 25; ++j) coords(j, 0) = -100.0f - j, coords(j, 1) = 30.0f + j;
    const Outcome o = run("", [&] {
      tavik::print_summary_tables(tavik::VerificationPass::PointByPoint, n, p, coords, res, copy);
    });
    // The console names the four tables with this remark for any number of models; only their rows
    // and column heads depend on the limit.
    EXPECT_EQ(count_of(o.console, "see output if >20"), 4);
    EXPECT_EQ(count_of(o.console, "Var   Corr"), n < 21 ? 4 : 0);
    EXPECT_EQ(count_of(o.listing, "    Var   Corr"), 4);
    const auto rows = lines_of(o.listing);
    int listed = 0;
    // The predictand number is right-aligned in the first seven characters, and the row length of
    // 93 keeps other lines of the listing out of the count.
    for (const auto& l : rows)
      if (l.size() == 93 && l.substr(0, 7) == "      4") ++listed;
    EXPECT_EQ(listed, 4);  // model 3 is predictand 4, in each table
    for (int k = 0; k < n; ++k) EXPECT_EQ(copy[k], k + 1);
    // Row 2 is the third model, predictand 4, whose coordinates are in row 3: -100 - 3 = -103 and
    // 30 + 3 = 33. A lookup by model position would give -102 and 32.
    EXPECT_FLOAT_EQ(res.summary(2, 0), -103.0f);  // predictand 4's coordinates
    EXPECT_FLOAT_EQ(res.summary(2, 1), 33.0f);
    // The correlation of -0.5 is squared to 0.25 and gets its sign back, so that a negative
    // relation does not look like a good fit.
    EXPECT_FLOAT_EQ(res.summary(2, 2), -0.25f);  // signed r squared
    EXPECT_FLOAT_EQ(res.summary(2, 5), -0.25f);
    EXPECT_FLOAT_EQ(res.summary(2, 6), 0.25f);
  }
}

TEST_F(ModelTest, PauseAfterAModelOnlyInteractiveLongAndUpToTenPredictands) {
  tavik::CalibratedRun r;
  struct Case {
    char replay, length;
    int count;
    bool pauses;
  };
  // Any length other than "s" or "S" counts as long, as the "x" shows. Ten predictands still pause
  // and eleven do not.
  for (const Case& c : std::vector<Case>{{'N', 'L', 10, true},
                                         {'N', 'x', 1, true},
                                         {'N', 'L', 11, false},
                                         {'Y', 'L', 2, false},
                                         {'N', 's', 2, false},
                                         {'N', 'S', 2, false}}) {
    r.replay_flag = c.replay;
    const tavik::VerificationSetup setup{&r, {}, c.length};
    // A blank line is on offer in each case, so the console text alone tells whether the pause
    // took place.
    const Outcome o = run("\n", [&] { tavik::pause_after_verification(setup, c.count); });
    EXPECT_EQ(o.console, c.pauses ? "\n <ret> to continue or / to stop" : "");
  }
  r.replay_flag = 'N';
  const tavik::VerificationSetup setup{&r, {}, 'L'};
  const Outcome o = run("/\n", [&] { tavik::pause_after_verification(setup, 3); });
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.stop_text, " ");
}

}  // namespace
