// Every allocation of the test program is counted, so that a test can see a
// frame allocate nothing. The counting operators live in their own file so
// that no caller sees them inlined.
#pragma once

long AllocationCount();
