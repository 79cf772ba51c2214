#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "servicecore/source/QVprotobuf/login/MsgLite.pb.h"

// The yardstick of the wire benchmarks: `record` through protobuf alone, as an envelope of `type`
// would carry it there and back, with no length prefixes, no checks and caller-owned arrays.
// Each record is sized once, as the framed road sizes it (SerializeToArray would size it again).
template <typename Record>
void bareRoundTrip(benchmark::State& state, const Record& record, uint32_t type) {
  uint8_t inner[1024];
  uint8_t outer[1024];
  for (auto _ : state) {
    const int innerSize = static_cast<int>(record.ByteSizeLong());
    record.SerializeWithCachedSizesToArray(inner);
    MsgLiteInner envelope;
    envelope.set_type(type);
    envelope.set_clientno(7);
    envelope.set_payload(inner, static_cast<size_t>(innerSize));
    const int outerSize = static_cast<int>(envelope.ByteSizeLong());
    envelope.SerializeWithCachedSizesToArray(outer);
    MsgLiteInner parsed;
    parsed.ParseFromArray(outer, outerSize);
    Record received;
    received.ParseFromArray(parsed.payload().data(), static_cast<int>(parsed.payload().size()));
    benchmark::DoNotOptimize(received);
  }
}
