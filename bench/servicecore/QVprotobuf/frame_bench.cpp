#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/servicecore/QVprotobuf/bare_round_trip.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/MessageRequests.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"

namespace {

// A typical chat line: 120 bytes of text (under the compression limit), a receiver and the
// user data of head image, nickname and sex.
SendMsgInner typicalMessage() {
  SendMsgInner message;
  const std::string text(120, 'x');
  qvproto::fillSendMsg(message, 1, text.c_str(), "100000123456",
                       "http://img.example.com/head/100000123456.jpgSPTKEYnicknameSPTKEY1");
  return message;
}

// The road of a chat message: frame the record into an envelope, frame the envelope for the
// link, then decode both again as the receiving side does.
void BM_FramedEnvelopeRoundTrip(benchmark::State& state) {
  const SendMsgInner message = typicalMessage();
  for (auto _ : state) {
    ProtoFrameBuffer frame;
    qvproto::frameRequest(frame, qvproto::kSendMessageType, 7, &message);
    MsgLiteInner envelope;
    ProtoFrameBuffer::decodeMessage(&envelope, frame.data(), frame.length());
    SendMsgInner received;
    qvproto::decodePayload(received, envelope.payload(), envelope.plainlen());
    benchmark::DoNotOptimize(received);
  }
}
BENCHMARK(BM_FramedEnvelopeRoundTrip);

// The same records with protobuf alone.
void BM_BareProtobufRoundTrip(benchmark::State& state) {
  bareRoundTrip(state, typicalMessage(), qvproto::kSendMessageType);
}
BENCHMARK(BM_BareProtobufRoundTrip);

}  // namespace
