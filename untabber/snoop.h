// `snoop`: the preview pager of the file open on a unit (five lines a page).
#pragma once

namespace untabber {

// Shows the file open on `unit` five lines at a time with a ruler, lets the user page on,
// read to the end and see the last five lines ("E"), or return ("M"); leaves it rewound.
void snoop(int unit);

}  // namespace untabber
