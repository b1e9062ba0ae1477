// The failure line of htdql in the output listing.
#include "tavik/kernel/eigen_failure.h"

namespace tavik {

void report_htdql_failure() {
  // EARLY-LAND: textio::write(6, "('0>>SBR HTDQL: EIGENVECTOR COMPUTATION TERMINATED',"
  //                              "' AFTER 30 ITERATIONS')") once the text layer is on main
}

}  // namespace tavik
