// The download watch of the one-second duties. For now it watches nothing:
// downloads start with the launcher protocol.
#pragma once

void CheckLoadDown();
