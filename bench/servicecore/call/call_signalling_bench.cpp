#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "bench/servicecore/QVprotobuf/bare_round_trip.h"
#include "servicecore/source/QVprotobuf/call/CallEvent.h"
#include "servicecore/source/QVprotobuf/call/SessionDescription.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/call/CallMsg.h"
#include "servicecore/source/call/QVcallProtobufLayer.h"
#include "servicecore/source/call/sdp/SdpSession.h"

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

// A video-call invite as the call layer sends it: both parties, user data and a description
// with an audio and a video section.
CallMsg videoInvite() {
  SessionDesProtocolInner sdp;
  sdp.mutable_origin()->set_sessionid(1712345678);
  sdp.mutable_origin()->set_sessionversion(1712345678);
  sdp.mutable_origin()->set_address("192.168.1.20");
  qvproto::setConnection(*sdp.mutable_connection(), "192.168.1.20");
  addSection(sdp, false);
  addSection(sdp, true);
  auto session = std::make_shared<SdpSession>();
  QVcallProtobufLayer::ProtobufToSdp(sdp, session.get());

  CallMsg invite(CallMsg_User_Invite, 0);
  invite.m_CallID = "QV1712345@192.168.1.20";
  invite.m_CallType = qvproto::kVideoCall;
  invite.m_Caller = "100000123456";
  invite.m_Called = "100000654321";
  invite.m_disnumber = "100000123456";
  invite.m_UserDataForInvite = "tel=13800000000;nickname=Velqo user;";
  invite.m_pData = session;
  return invite;
}

// The invite as the peer's link delivers it: the service relays the request as a push, the same
// envelope without the client number.
std::string pushedInvite(CallEventDataInner& event) {
  QVcallProtobufLayer sender;
  sender.EncodeCallEventProtobuf(7, videoInvite());
  MsgLiteInner envelope;
  ProtoFrameBuffer::decodeMessage(&envelope, sender.m_ServiceMsg.data.data(),
                                  static_cast<int32_t>(sender.m_ServiceMsg.data.size()));
  qvproto::decodeCallEvent(event, envelope.payload(), 0);
  envelope.clear_clientno();
  ProtoFrameBuffer frame;
  frame.encodeMessage(&envelope);
  return std::string(frame.bytes());
}

// The road of a call signal out: the call layer's message, with its description, into the
// framed envelope of type 127 the request queue sends.
void BM_CallEventSend(benchmark::State& state) {
  const CallMsg invite = videoInvite();
  for (auto _ : state) {
    QVcallProtobufLayer layer;
    layer.EncodeCallEventProtobuf(7, invite);
    benchmark::DoNotOptimize(layer.m_ServiceMsg.data);
  }
}
BENCHMARK(BM_CallEventSend);

// And in: a pushed frame into the call layer's message with its description.
void BM_CallEventReceive(benchmark::State& state) {
  CallEventDataInner event;
  const std::string frame = pushedInvite(event);
  for (auto _ : state) {
    QVcallProtobufLayer layer;
    layer.DecodeCallEventProtobuf(reinterpret_cast<const uint8_t*>(frame.data()), static_cast<int32_t>(frame.size()));
    benchmark::DoNotOptimize(layer.m_CallMsg.m_pData);
  }
}
BENCHMARK(BM_CallEventReceive);

// The same event there and back with protobuf alone.
void BM_BareCallEventRoundTrip(benchmark::State& state) {
  CallEventDataInner event;
  pushedInvite(event);
  bareRoundTrip(state, event, qvproto::kCallSignallingType);
}
BENCHMARK(BM_BareCallEventRoundTrip);

}  // namespace
