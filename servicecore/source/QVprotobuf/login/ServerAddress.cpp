#include "servicecore/source/QVprotobuf/login/ServerAddress.h"

#include <algorithm>

namespace qvproto {

bool isCleanAddressText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte != 0x7f;
  });
}

std::optional<std::string> boundedHost(std::string_view text) {
  if (!isCleanAddressText(text)) {
    return std::nullopt;
  }
  return std::string(text.substr(0, kServerHostMaxLength));
}

std::optional<uint16_t> boundedPort(uint32_t port) {
  if (port > kMaxPort) {
    return std::nullopt;
  }
  return static_cast<uint16_t>(port);
}

std::vector<ServerAddress> transferAddresses(const TransferPolicy& policy) {
  std::vector<ServerAddress> addresses;
  addresses.reserve(static_cast<size_t>(policy.addrs_size()));
  for (const ServerAddr& entry : policy.addrs()) {
    auto host = boundedHost(entry.ip());
    auto port = boundedPort(entry.port());
    if (!host || host->empty() || !port) {
      continue;
    }
    addresses.push_back({std::move(*host), *port, entry.has_servertype() ? entry.servertype() : kConnectorServer});
  }
  return addresses;
}

std::optional<AddressTransfer> addressTransfer(const IpTransferInner& record) {
  auto host = boundedHost(record.host());
  auto port = boundedPort(record.port());
  if (!host || !port) {
    return std::nullopt;
  }
  AddressTransfer transfer;
  transfer.address = {std::move(*host), *port, record.has_type() ? record.type() : kConnectorServer};
  if (record.has_policy()) {
    transfer.policy = record.policy();
  }
  return transfer;
}

}  // namespace qvproto
