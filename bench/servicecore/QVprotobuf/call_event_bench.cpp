#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/servicecore/QVprotobuf/bare_round_trip.h"
#include "servicecore/source/QVprotobuf/call/CallEvent.h"
#include "servicecore/source/QVprotobuf/call/SessionDescription.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"

namespace {

void addSection(SessionDesProtocolInner& sdp, bool video) {
  MediaDesNameAddrInner& media = video ? *sdp.mutable_videomedia() : *sdp.mutable_audiomedia();
  qvproto::MediaAttrs& attrs = video ? *sdp.mutable_videoattrs() : *sdp.mutable_audioattrs();
  qvproto::setConnection(video ? *sdp.mutable_videoconnection() : *sdp.mutable_audioconnection(), "10.0.0.2");
  qvproto::setMediaLine(media, video ? "video" : "audio", video ? 7078 : 7076);
  if (video) {
    media.add_formats()->set_format("97");
    qvproto::addRtpMap(attrs, 97, "H264", 90000);
    qvproto::addAttribute(attrs, "fmtp", "97 profile-level-id=42e01f;packetization-mode=1");
    qvproto::addAttribute(attrs, "rtcp-fb", "97 nack");
  } else {
    for (const char* format : {"18", "0", "8", "106"}) {
      media.add_formats()->set_format(format);
    }
    qvproto::addRtpMap(attrs, 18, "G729", 8000);
    qvproto::addRtpMap(attrs, 0, "PCMU", 8000);
    qvproto::addRtpMap(attrs, 8, "PCMA", 8000);
    qvproto::addRtpMap(attrs, 106, "telephone-event", 8000);
    qvproto::addAttribute(attrs, "fmtp", "106 0-15");
  }
  qvproto::addDirection(attrs, "sendrecv");
}

// A video-call invite as a call sends it: both parties, user data and a description with an audio
// and a video section.
CallEventDataInner videoInvite() {
  CallEventDataInner event;
  qvproto::OutgoingCallEvent invite;
  invite.event = qvproto::kCallInvite;
  invite.callId = "QV1712345@192.168.1.20";
  invite.callType = qvproto::kVideoCall;
  invite.caller = "100000123456";
  invite.called = "100000654321";
  invite.disNumber = "100000123456";
  invite.userData = "tel=13800000000;nickname=Velqo user;";
  qvproto::fillCallEvent(event, invite);
  SessionDesProtocolInner& sdp = *event.mutable_sdp();
  sdp.mutable_origin()->set_sessionid(1712345678);
  sdp.mutable_origin()->set_sessionversion(1712345678);
  sdp.mutable_origin()->set_address("192.168.1.20");
  qvproto::setConnection(*sdp.mutable_connection(), "192.168.1.20");
  addSection(sdp, false);
  addSection(sdp, true);
  return event;
}

// The road of a call signal: the event framed into an envelope of type 127 for the link, then
// the envelope and the event decoded again as the receiving side does.
void BM_CallEventRoundTrip(benchmark::State& state) {
  const CallEventDataInner event = videoInvite();
  for (auto _ : state) {
    ProtoFrameBuffer frame;
    qvproto::frameCallEvent(frame, 7, event);
    MsgLiteInner envelope;
    ProtoFrameBuffer::decodeMessage(&envelope, frame.data(), frame.length());
    CallEventDataInner received;
    qvproto::decodeCallEvent(received, envelope.payload(), envelope.plainlen());
    benchmark::DoNotOptimize(received);
  }
}
BENCHMARK(BM_CallEventRoundTrip);

// The same records with protobuf alone.
void BM_BareCallEventRoundTrip(benchmark::State& state) {
  bareRoundTrip(state, videoInvite(), qvproto::kCallSignallingType);
}
BENCHMARK(BM_BareCallEventRoundTrip);

}  // namespace
