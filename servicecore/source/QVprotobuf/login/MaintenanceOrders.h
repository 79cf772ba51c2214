#pragma once

#include "servicecore/source/QVprotobuf/login/IpUpdate.pb.h"
#include "servicecore/source/QVprotobuf/login/LogUpload.pb.h"
#include "servicecore/source/QVprotobuf/login/UserAuthResp.pb.h"

#include <cstdint>
#include <optional>
#include <string>

// Orders by which the service maintains a connected client: switch the trace and upload the logs
// (a push, or a policy of the login answer), and fetch a newer server-address file (a push).
namespace qvproto {

inline constexpr uint32_t kLogUploadType = 7;
inline constexpr uint32_t kIpUpdateType = 8;

// The values handed to the client API's trace switch and to the core's log upload.
struct TraceOrder {
  bool on = false;             // `enable` is 1; any other value or none switches off
  int32_t level = -1;          // -1 when absent
  int32_t policy = -1;         // 2 upload only over Wi-Fi or LAN; -1 when absent
  int64_t timeOutStamp = -1;   // Unix seconds when the trace ends by itself; -1: no end
};

// `nowSeconds` is the current Unix time; the end is that plus the order's minutes times 60.
TraceOrder traceOrder(const LogUploadInner& record, int64_t nowSeconds);
TraceOrder traceOrder(const LogUploadPolicy& policy, int64_t nowSeconds);

// What the core's server-address download is started with.
struct ServerFileOffer {
  uint32_t version = 0;             // compared with the file in use; 0 when absent
  std::optional<std::string> url;   // none: the file server's standard download path
  uint32_t applyMode = 1;           // 1 (also when absent): reconnect once the file is in place
};

// Nothing when `url` holds a control byte, a space or DEL: no address has one, and the file
// client writes the address into its request line.
std::optional<ServerFileOffer> serverFileOffer(const IpUpdateInner& record);

}  // namespace qvproto
