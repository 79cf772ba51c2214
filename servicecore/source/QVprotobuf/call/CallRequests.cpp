/*
 * Copies C text arguments into the two call records. The call-back checks its required texts
 * before the first setter runs, so a refusal leaves the record as it came in.
 */
#include "servicecore/source/QVprotobuf/call/CallRequests.h"

#include "servicecore/source/QVprotobuf/login/TextArgument.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"

namespace qvproto {

int fillCallBackAction(CallBackActionInner& record, const char* src, const char* dest, const char* srcSerNum,
                       const char* destSerNum) {
  if (!given(src) || !given(dest)) {
    return kArgumentMissing;
  }
  record.set_src(src);
  record.set_dest(dest);
  // An empty number leaves the field absent instead of present with an empty text.
  if (given(srcSerNum)) {
    record.set_srcsernum(srcSerNum);
  }
  if (given(destSerNum)) {
    record.set_destsernum(destSerNum);
  }
  return 0;
}

void fillQueryOfflineCall(QueryOfflineCall& record, const char* callId) {
  if (given(callId)) {
    record.set_callid(callId);
  }
}

}  // namespace qvproto
