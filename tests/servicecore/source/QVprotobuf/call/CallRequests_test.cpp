/*
 * Pins the bytes of the call-back request and the offline-call query, and which arguments they
 * insist on. A call-back is refused without a caller or a called number, while the query may go
 * out with no call id at all.
 */
#include "servicecore/source/QVprotobuf/call/CallRequests.h"

#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

namespace {

using namespace qvproto;

// The further numbers are left out both when empty and when null, so no empty fields 3 and 4
// appear.
TEST(CallBackAction, FurtherNumbersOnlyWhenGiven) {
  CallBackActionInner bare;
  ASSERT_EQ(fillCallBackAction(bare, "a", "b", "", nullptr), 0);
  EXPECT_EQ(recordHex(bare), "0a 01 61 12 01 62");
  CallBackActionInner full;
  ASSERT_EQ(fillCallBackAction(full, "a", "b", "1", "2"), 0);
  EXPECT_EQ(recordHex(full), "0a 01 61 12 01 62 1a 01 31 22 01 32");
}

TEST(CallBackAction, CallerAndCalledAreRequired) {
  CallBackActionInner noCaller;
  EXPECT_EQ(fillCallBackAction(noCaller, "", "b", "1", "2"), kArgumentMissing);
  // The called number was valid, yet nothing of it may remain: a refused fill leaves the record
  // empty.
  EXPECT_EQ(noCaller.ByteSizeLong(), 0u);
  CallBackActionInner noCalled;
  EXPECT_EQ(fillCallBackAction(noCalled, "a", nullptr, "1", "2"), kArgumentMissing);
}

TEST(QueryOfflineCall, WithoutACallIdStillGoesEmpty) {
  QueryOfflineCall record;
  fillQueryOfflineCall(record, nullptr);
  ProtoFrameBuffer frame;
  ASSERT_EQ(frameRequest(frame, kQueryOfflineCallType, 3, &record), 0);
  // The envelope still carries a payload of one byte, 00, which is the length of the empty record.
  // 08 49 is type 73 and 18 03 the 3 passed in.
  EXPECT_EQ(hex(frame.bytes()), "07 08 49 12 01 00 18 03");

  QueryOfflineCall withId;
  fillQueryOfflineCall(withId, "c1");
  EXPECT_EQ(recordHex(withId), "0a 02 63 31");
}

TEST(CallRecords, TypeNamesAndWhatTheyDoNotKnow) {
  EXPECT_EQ(CallBackActionInner::default_instance().GetTypeName(), "CallBackActionInner");
  EXPECT_EQ(QueryOfflineCall::default_instance().GetTypeName(), "QueryOfflineCall");
  expectKeepsUnknownFields(CallBackActionInner::default_instance());
  expectKeepsUnknownFields(QueryOfflineCall::default_instance());
}

}  // namespace
