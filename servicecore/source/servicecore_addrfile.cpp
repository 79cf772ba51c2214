// The server-address file: loading it into the address table, reading a downloaded copy,
// writing the table back.

#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "servicecore/source/QVprotobuf/login/ServerAddress.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_addrselect.h"
#include "servicecore/source/servicecore_files.h"
#include "servicecore/source/servicecore_trace.h"

namespace {


struct ServerGroup {
  const char* name;
  ProxyAddrType type;
};
// In file order: the groups are read and written in this order.
constexpr ServerGroup kGroups[] = {
    {"Connector", kProxyConnector}, {"LVS", kProxyLvs}, {"FileServer", kProxyFileServer}};

// The device's own file keeps its priorities; a file from the server is fresh (priority 0,
// stamped with its version) and may hold only addresses the core can safely use.
enum class FileOrigin { Device, Server };

struct ServerFileContent {
  std::map<std::string, ProxyAddr> table;
  bool prioritised[std::size(kGroups)] = {};  // a group where some server has a priority
};

std::string_view textOf(const tinyxml2::XMLElement* element) {
  const char* text = element->GetText();
  return text ? text : "";
}

// The leading decimal digits of text (0 when there are none), saturating at 2^32 - 1.
uint32_t leadingNumber(std::string_view text) {
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
  }
  return static_cast<uint32_t>(value);
}

// Reads one "server" into entry and its table key; false when it lacks what it needs (logged
// under operation as "<group>-><missing>").
bool readServer(const tinyxml2::XMLElement* server, const char* operation, const char* group,
                FileOrigin origin, ProxyAddr& entry, std::string& key) {
  const tinyxml2::XMLElement* hostElement = server->FirstChildElement("host");
  const std::string_view hostText = hostElement ? textOf(hostElement) : std::string_view();
  const auto host =
      origin == FileOrigin::Server
          ? qvproto::boundedHost(hostText)
          : std::optional(std::string(hostText.substr(0, qvproto::kServerHostMaxLength)));
  if (!hostElement || !host || (origin == FileOrigin::Server && host->empty())) {
    QV_TRACE("%s,ERR,%s->server->host", operation, group);
    return false;
  }
  const tinyxml2::XMLElement* portElement = server->FirstChildElement("port");
  const std::string_view portText = portElement ? textOf(portElement) : std::string_view();
  const uint32_t port = leadingNumber(portText);
  if (!portElement || (origin == FileOrigin::Server && !qvproto::boundedPort(port))) {
    QV_TRACE("%s,ERR,%s->server->port", operation, group);
    return false;
  }
  host->copy(entry.host, sizeof entry.host - 1);
  entry.port = static_cast<int32_t>(std::min<uint32_t>(port, std::numeric_limits<int32_t>::max()));
  // The port's own text makes the key, so "8085" and "08085" are two entries.
  key = *host + ":" + std::string(portText);
  return true;
}

// Reads the whole file into content; kErrServerFileUnreadable when anything is missing. The
// table in use is not touched here: callers swap content in only on success.
int readServerFile(const char* operation, const char* pathLabel, const char* path,
                   FileOrigin origin, uint32_t& version, ServerFileContent& content) {
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  const tinyxml2::XMLError loaded = document.LoadFile(path);
  if (loaded != tinyxml2::XML_SUCCESS) {
    QV_TRACE("%s,ERR,doc.LoadFile(ServerAddrXML),xmlret=%d,%s=%s", operation, loaded, pathLabel,
             path);
    return kErrServerFileUnreadable;
  }
  // The first element is the root whatever its name.
  const tinyxml2::XMLElement* root = document.FirstChildElement();
  unsigned fileVersion = 0;
  if (root && root->QueryUnsignedAttribute("version", &fileVersion) != tinyxml2::XML_SUCCESS) {
    fileVersion = 0;
  }
  version = fileVersion;

  for (std::size_t g = 0; g < std::size(kGroups); ++g) {
    const ServerGroup& group = kGroups[g];
    const tinyxml2::XMLElement* groupElement = root ? root->FirstChildElement(group.name) : nullptr;
    if (!groupElement) {
      QV_TRACE("%s,ERR,%s", operation, group.name);
      return kErrServerFileUnreadable;
    }
    const tinyxml2::XMLElement* server = groupElement->FirstChildElement("server");
    if (!server) {
      QV_TRACE("%s,ERR,%s->server", operation, group.name);
      return kErrServerFileUnreadable;
    }
    for (; server; server = server->NextSiblingElement("server")) {
      ProxyAddr entry;
      entry.type = group.type;
      std::string key;
      if (!readServer(server, operation, group.name, origin, entry, key)) {
        return kErrServerFileUnreadable;
      }
      if (origin == FileOrigin::Server) {
        entry.version = static_cast<int32_t>(fileVersion);
      } else if (const auto* priority = server->FirstChildElement("priority")) {
        entry.priority = static_cast<uint8_t>(leadingNumber(textOf(priority)));
        if (entry.priority != 0) content.prioritised[g] = true;
      }
      // One key space for all groups: a later server with the same key replaces the earlier.
      content.table.insert_or_assign(std::move(key), entry);
    }
  }
  return 0;
}

void replaceTable(QVCore* core, ServerFileContent& content, bool reseed) {
  std::lock_guard guard(core->m_proxyAddrsLock);
  core->m_ServiceCoreProxyAddrMap.swap(content.table);
  if (reseed) core->m_randomReseed = true;
}

// Logs a missing or empty path; true when the operation may go on.
bool pathGiven(const char* operation, const char* path) {
  if (path && *path) return true;
  QV_TRACE("%s,%sServerAddrXML\n", operation, path ? "==" : "NULL==");
  return false;
}

}  // namespace

int qvcore_set_ServerArr(QVCore* core, const char* path, const char* sdkVersion, int32_t sandbox) {
  if (!path || !sdkVersion) {
    QV_TRACE("qvcore_set_ServerArr,NULL==ServerAddrXML||NULL==p_krtsdkversion\n");
    return kErrInvalidParameter;
  }
  if (!*path || !*sdkVersion) {
    QV_TRACE("qvcore_set_ServerArr,==ServerAddrXML||==p_krtsdkversion\n");
    return kErrInvalidParameter;
  }
  core->m_ServerAddrFileName = path;
  core->m_serviceManage->SetServerAddress(sdkVersion, "", 0);
  core->m_isSandbox = sandbox;
  const std::string& name = core->m_ServerAddrFileName;
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) {
    core->m_ServerAddrFileDir = "./";
  } else {
    core->m_ServerAddrFileDir = name.substr(0, slash + 1);
    QV_TRACE("qvcore_set_ServerArr,m_ServerAddrFileName=%s,m_ServerAddrFileDir=%s", name.c_str(),
             core->m_ServerAddrFileDir.c_str());
  }

  uint32_t version = 0;
  ServerFileContent content;
  const int read = readServerFile("qvcore_set_ServerArr", "m_ServerAddrFileName", path,
                                  FileOrigin::Device, version, content);
  if (read != 0) return read;
  replaceTable(core, content, true);
  core->m_XMLverson = version;

  int result = 0;
  for (std::size_t g = 0; g < std::size(kGroups); ++g) {
    result = qvcore_set_ServerArr_policy(core, content.prioritised[g] ? 1 : 0, kGroups[g].type);
  }
  QV_TRACE("qvcore_set_ServerArr m_XMLverson=%u", version);
  return result;
}

int qvcore_read_serverxml(QVCore* core, const char* path, uint32_t* version) {
  if (!pathGiven("qvcore_read_serverxml", path)) return kErrInvalidParameter;
  uint32_t fileVersion = 0;
  ServerFileContent content;
  const int read = readServerFile("qvcore_read_serverxml", "ServerAddrXML", path,
                                  FileOrigin::Server, fileVersion, content);
  if (version) *version = fileVersion;
  if (read != 0) return read;
  replaceTable(core, content, false);
  QV_TRACE("qvcore_read_serverxml, XMLverson=%u", fileVersion);
  return 0;
}

int qvcore_write_serverxml(QVCore* core, const char* path) {
  if (!pathGiven("qvcore_write_serverxml", path)) return kErrInvalidParameter;
  // Nodes made here belong to the document, also those never linked into it.
  tinyxml2::XMLDocument document;
  tinyxml2::XMLDeclaration* declaration = document.NewDeclaration();
  tinyxml2::XMLElement* root = document.NewElement("ServerAddr");
  tinyxml2::XMLElement* connector = document.NewElement(kGroups[0].name);
  if (!declaration || !root || !connector) return kErrServerFileBuild;
  root->SetAttribute("version", core->m_XMLverson.load());
  {
    std::lock_guard guard(core->m_proxyAddrsLock);
    const auto& table = core->m_ServiceCoreProxyAddrMap;
    if (table.empty()) {
      QV_TRACE("qvcore_write_serverxml,m_ServiceCoreProxyAddrMap.size()<=0");
      return kErrNoServerAddress;
    }
    for (const ServerGroup& group : kGroups) {
      tinyxml2::XMLElement* groupElement =
          group.type == kProxyConnector ? connector : document.NewElement(group.name);
      for (const auto& [key, entry] : table) {
        if (entry.type != group.type) continue;
        tinyxml2::XMLElement* server = groupElement->InsertNewChildElement("server");
        server->InsertNewChildElement("host")->SetText(entry.host);
        server->InsertNewChildElement("port")->SetText(entry.port);
        server->InsertNewChildElement("priority")->SetText(static_cast<unsigned>(entry.priority));
      }
      root->InsertEndChild(groupElement);
    }
  }
  document.InsertEndChild(declaration);
  document.InsertEndChild(root);
  return document.SaveFile(path, false);
}

void qvcore_save_serverxml(QVCore* core) {
  const std::string& file = core->m_ServerAddrFileName;
  const std::string backup = file + ".bak";
  // Only a backup made here is put back: an older one would bring back older addresses.
  const bool backedUp = std::rename(file.c_str(), backup.c_str()) == 0;
  if (qvcore_write_serverxml(core, file.c_str()) != 0 && backedUp) {
    std::rename(backup.c_str(), file.c_str());
  }
}
