// The failure line of htdql in the output listing.
#pragma once

namespace tavik {

// Writes "0>>SBR HTDQL: EIGENVECTOR COMPUTATION TERMINATED AFTER 30 ITERATIONS" to the output
// listing (unit 6).
void report_htdql_failure();

}  // namespace tavik
