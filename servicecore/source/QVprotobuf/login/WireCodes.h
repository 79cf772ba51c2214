#pragma once

// Result codes of the wire records library. The service core passes them on unchanged, so the
// numbers are part of the client API's contract.
namespace qvproto {

// ProtoFrameBuffer::encodeMessage and ProtoFrameBuffer::decodeMessage.
inline constexpr int kFrameNullArgument = 171100;      // null record or bytes, or a count <= 0
inline constexpr int kFrameSerializeFailed = 171101;   // incomplete or oversized record
inline constexpr int kFrameLengthUnreadable = 171102;  // the length prefix is not a varint
inline constexpr int kFrameParseFailed = 171103;       // bad record bytes or a missing required field
inline constexpr int kFrameEndedEarly = 171104;        // a zero or end-group tag inside the length

// Request builders and answer handlers.
inline constexpr int kArgumentMissing = 171130;  // a required argument or value is missing; nothing is sent
inline constexpr int kRecordCodingFailed = 171132;    // a record or envelope cannot be framed or decoded
inline constexpr int kSignatureNotMade = 171133;      // the login signature could not be made; nothing is sent
inline constexpr int kContentInflateFailed = 171142;  // a compressed message text does not inflate

// Call events (envelope type 127).
inline constexpr int kCallDescriptionFailed = 171500;   // a session description cannot be put into its records
inline constexpr int kCallEventCodingFailed = 171501;   // a call event cannot be encoded or decoded
inline constexpr int kCallDescriptionNotSent = 171502;  // the event's description is incomplete; nothing is sent

}  // namespace qvproto
