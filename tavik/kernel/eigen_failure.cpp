// The failure line of htdql in the output listing.
#include "tavik/kernel/eigen_failure.h"

#include "textio/io.h"

namespace tavik {

// The output listing's unit.
constexpr int kListingUnit = 6;

void report_htdql_failure() {
  textio::write(kListingUnit,
                "('0>>SBR HTDQL: EIGENVECTOR COMPUTATION TERMINATED',' AFTER 30 ITERATIONS')");
}

}  // namespace tavik
