#pragma once

#include "servicecore/source/QVprotobuf/call/CallEvent.h"
#include "servicecore/source/QVprotobuf/call/SessionDescription.h"

// A description as a call offers it: origin 1/2 at 0.0.0.0, session connection 1.2.3.4, an audio
// section on port 4000 with PCMU (0) and PCMA (8), both sending and receiving.
inline void fillOfferedDescription(SessionDesProtocolInner& sdp) {
  OwnerCreatorInner* origin = sdp.mutable_origin();
  origin->set_sessionid(1);
  origin->set_sessionversion(2);
  origin->set_address("0.0.0.0");
  qvproto::setConnection(*sdp.mutable_connection(), "1.2.3.4");
  MediaDesNameAddrInner* audio = sdp.mutable_audiomedia();
  qvproto::setMediaLine(*audio, "audio", 4000);
  audio->add_formats()->set_format("0");
  audio->add_formats()->set_format("8");
  qvproto::addRtpMap(*sdp.mutable_audioattrs(), 0, "PCMU", 8000);
  qvproto::addRtpMap(*sdp.mutable_audioattrs(), 8, "PCMA", 8000);
  qvproto::addDirection(*sdp.mutable_audioattrs(), "sendrecv");
}

// A voice-call invite from "a" to "b" with the offered description.
inline CallEventDataInner offeredInvite() {
  CallEventDataInner record;
  record.set_callevent(qvproto::kCallInvite);
  record.set_callid("c");
  record.set_isvoipcall(qvproto::kVoiceCall);
  record.set_called("b");
  record.set_caller("a");
  fillOfferedDescription(*record.mutable_sdp());
  return record;
}
