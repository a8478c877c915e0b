// The download watch of the one-second duties: a probe to the launcher of
// the current download after more than 15 s without a report, and the drop
// of the download, with the next queued game handed to a new launcher, when
// the probe stays unanswered for more than 3 s.
#pragma once

void CheckLoadDown();
