#pragma once

#include <cstdint>

// Result codes of the core's own operations. Every function of the client API and every core
// operation returns 0 for success or one of these six-digit codes; modules that add operations
// add their codes here, in their own range. The client facade reads them from here: the codes
// belong to the core, and nothing in the core includes the facade.

// Results the client reads as they are.
constexpr int32_t kAnswerOk = 200;  // the status code of an answer that succeeded
// A call's release or failure reason r (1 to 999) reaches the client as this plus r; the base
// alone stands for a normal end.
constexpr int32_t kCallReleaseReasonBase = 175000;

// Client API and core context.
constexpr int kErrCoreExists = 171000;      // initialize while a core exists
constexpr int kErrCoreNotCreated = 171001;  // the core could not be made
constexpr int kErrNullArgument = 171002;    // initialize without a callback table
constexpr int kErrNoCore = 171003;          // any request while no core exists
constexpr int kErrLinkNotWanted = 171004;   // a login state that arrives while logged out

// Request builders (and their wire-library codes 171130, 171132 and 171133: qvproto::kArgumentMissing,
// kRecordCodingFailed and kSignatureNotMade, in QVprotobuf/login/WireCodes.h).
constexpr int kErrLoginPending = 171143;      // a first login while another one is pending
constexpr int kErrStoreFailed = 171134;    // an entry could not be stored in a table
constexpr int kErrUserStateTooSoon = 171146;  // a user-state query within 3 s of the previous one

// Service manager: internal results, and the local answers a request gets in place of the
// server's (they reach the client through the request's own answer callback).
constexpr int kErrQueueEmpty = 171131;        // internal: nothing to take from a queue
constexpr int kErrNoPendingRequest = 171135;  // internal: no pending entry for the number
constexpr int kErrResponseTimeOut = 171137;   // no answer within the response time-out
constexpr int kErrWrongAnswerType = 171138;   // the answer's type differs from the request's
constexpr int kErrSendFailed = 171139;        // the transport failed to send
constexpr int kErrNotSent = 171140;           // the transport could not take it in two tries
constexpr int kErrCancelledByLogin = 171141;  // a login was sent while it was pending
constexpr int kErrRateGuard = 171144;         // refused: too many requests in a minute
constexpr int kErrLinkClosed = 171145;        // a login's link closed before its answer came
constexpr int kLoginUnderWay = 100;           // local answer of a login that is being sent

// Core operations outside the request builders.
constexpr int kErrInvalidParameter = 171030;      // a missing or unusable argument
constexpr int kErrServerFileUnreadable = 171031;  // the server-address file cannot be loaded
constexpr int kErrNoServerAddress = 171034;       // no address of the kind, or nothing to write
constexpr int kErrServerFileBuild = 171035;       // the address file's document cannot be built
constexpr int kErrInflateFailed = 171037;  // a downloaded compressed file cannot be restored

// File client.
constexpr int kErrFileServerUnreachable = 171251;  // a file job could not connect to its server

// TCP transport: why a link was dropped, as the connect error callback reports it. They stay
// inside the core: its handler only logs them and starts a relogin.
constexpr int kErrLinkKeepAliveUnanswered = 171300;  // more than three passes without a byte back
constexpr int kErrLinkKeepAliveCheckFailed = 171301;  // the pass found the socket in error
constexpr int kErrLinkKeepAliveSendFailed = 171302;   // the heartbeat could not be written
constexpr int kErrLinkKeepAliveNoLink = 171303;       // a pass found no connection at all
constexpr int kErrLinkSendNoSlot = 171305;            // the connection was closed under a send
constexpr int kErrLinkSendFailed = 171306;            // writing a frame failed
constexpr int kErrLinkPeerClosed = 171307;            // end of stream or a receive error
constexpr int kErrLinkWaitFailed = 171308;            // the receive thread's wait failed
constexpr int kErrLinkFrameLength = 171309;           // a frame length below 0 or above 1 MiB
constexpr int kErrLinkKeepAliveQueued = 171310;       // unanswered heartbeat still queued to send
