#pragma once

// An even UDP port on 127.0.0.1 whose odd neighbour was free as well a moment ago, for an RTP
// and RTCP pair (tests and benchmarks run in parallel: no fixed ports); 0 when none was found.
int freeEvenPortPair();
