// velqo_serve [--ports BASE] [--bundle DIR] [--pictures DIR] [--app-bundle OUT] [--with-parent]
//
// The demo's servers in one process, for runs of the app (scripts/serve, scripts/run): the
// loopback application server with the demo world (DemoWorld) on BASE...BASE+3 and the loopback
// communication service (logins of every demo person, messages, the call relay) on BASE+4.
// BASE is 18081 by default, where the app's built-in settings and bundle look; 0 lets the
// system choose every port. DIR is the app's built bundle, whose AppConfig.plist names the app
// key and token the service accepts; --pictures names the folder of pictures the application
// server serves. --app-bundle writes a bundle at OUT that points the app at these servers (the
// scripts have one written on any ports, the built-in ones too). Runs until SIGINT or SIGTERM,
// or with --with-parent until the process that started it ends. Prints its addresses, the demo
// accounts and when an app signs in, then "ready", then "signed in: ID NAME" each time a demo
// account logs in (a new link of the account). On standard error it logs each call event it
// relays, "call: FROM -> TO EVENT", so that a call that ended tells who ended it (7 is a
// hang-up, 10 a refusal).

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/AppSettings.h"
#include "app/shell/DemoPeople.h"
#include "demo/appserver/DemoWorld.h"
#include "demo/appserver/LoopbackAppServer.h"
#include "platform/foundation/files.h"
#include "platform/foundation/plist.h"
#include "tests/servicecore/fakes/core_decipher.h"
#include "tests/servicecore/loopback/LoopbackCalls.h"
#include "tests/servicecore/loopback/LoopbackCommService.h"
#include "tests/servicecore/loopback/LoopbackService.h"

namespace {

constexpr int kDefaultBasePort = 18081;
constexpr const char* kSdkBundle = "KRTSDKBundle.bundle";

struct ServeOptions {
  int basePort = kDefaultBasePort;
  std::string bundle;
  std::string pictures;
  std::string appBundle;
  bool withParent = false;
};

bool readOptions(int argc, char** argv, ServeOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--with-parent") {
      options.withParent = true;
    } else if (argument == "--ports" && hasValue) {
      const std::string_view value = argv[++i];
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), options.basePort);
      if (error != std::errc() || end != value.data() + value.size()) return false;
    } else if (argument == "--bundle" && hasValue) {
      options.bundle = argv[++i];
    } else if (argument == "--pictures" && hasValue) {
      options.pictures = argv[++i];
    } else if (argument == "--app-bundle" && hasValue) {
      options.appBundle = argv[++i];
    } else {
      return false;
    }
  }
  return options.basePort >= 0 && options.basePort <= 65535 - 4;
}

// The app key and token of the bundle's AppConfig.plist, which the app logs in with.
std::pair<std::string, std::string> appCredentials(const std::string& bundle) {
  const auto text = foundation::files::read(bundle + "/AppConfig.plist");
  const auto config = text ? foundation::plist::read(*text) : std::nullopt;
  if (!config) return {};
  return {foundation::textOf(foundation::get(*config, "appKey")), foundation::textOf(foundation::get(*config, "appToken"))};
}

std::string serverAddressFile(int commPort) {
  auto group = [](const char* name, int port) {
    return std::string("  <") + name + "><server><host>127.0.0.1</host><port>" + std::to_string(port) +
           "</port></server></" + name + ">\n";
  };
  // The access and file servers are not served: their ports refuse at once.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ServerAddr version=\"1\">\n" + group("Connector", commPort) +
         group("LVS", 1) + group("FileServer", 1) + "</ServerAddr>\n";
}

// A bundle at `out` whose files are those of `bundle` but for the server addresses: links to
// the files, the SDK bundle's address file and AppSettings.plist written anew.
bool writeAppBundle(const std::string& bundle, const std::string& out, const demo::LoopbackAppServer& server,
                    int commPort) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::remove_all(out, error);
  fs::create_directories(out + "/" + kSdkBundle, error);
  if (error) return false;
  for (const auto& entry : fs::directory_iterator(bundle, error)) {
    const std::string name = entry.path().filename().string();
    if (name == kSdkBundle || name == "AppSettings.plist") continue;
    fs::create_symlink(fs::absolute(entry.path()), out + "/" + name, error);
    if (error) return false;
  }
  for (const auto& entry : fs::directory_iterator(bundle + "/" + kSdkBundle, error)) {
    const std::string name = entry.path().filename().string();
    if (name == "ServerAddr.xml") continue;
    fs::create_symlink(fs::absolute(entry.path()), out + "/" + kSdkBundle + "/" + name, error);
    if (error) return false;
  }
  foundation::Value hosts = foundation::Value::array();
  for (const auto& host : server.hosts()) hosts.push_back(host);
  const foundation::Value settings{
      {"AppServer", {{"Hosts", hosts}, {"ChecksumSalt", AppSettings::defaults().appServer.checksumSalt}}}};
  return foundation::files::writeAtomic(out + "/AppSettings.plist", foundation::plist::write(settings)) &&
         foundation::files::writeAtomic(out + "/" + kSdkBundle + "/ServerAddr.xml", serverAddressFile(commPort));
}

}  // namespace

int main(int argc, char** argv) {
  ServeOptions options;
  if (!readOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s [--ports BASE] [--bundle DIR] [--pictures DIR] [--app-bundle OUT] [--with-parent]\n",
                 argv[0]);
    return 2;
  }
  // Signals end the process through sigwait below, on this thread, never in a handler.
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
  if (options.withParent && (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() == 1)) return 1;

  const int base = options.basePort;
  demo::LoopbackAppServer::Options serverOptions;
  serverOptions.keepRequests = false;
  serverOptions.keepAlive = true;
  for (int i = 0; i < 4; ++i) serverOptions.ports[static_cast<size_t>(i)] = base == 0 ? 0 : base + i;
  auto appServer = demo::LoopbackAppServer::start(serverOptions);
  loopback::LoopbackService::Options serviceOptions;
  serviceOptions.port = static_cast<uint16_t>(base == 0 ? 0 : base + 4);
  serviceOptions.keepFrames = false;
  auto service = appServer ? loopback::LoopbackService::start(serviceOptions) : nullptr;
  if (!service) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1 ports %d to %d: is another velqo_serve running?\n", base, base + 4);
    return 1;
  }
  auto world = demo::DemoWorld::install(*appServer, options.pictures);

  const auto [appKey, appToken] = appCredentials(options.bundle);
  loopback::LoopbackCommService::Options commOptions;
  commOptions.appId = appKey;
  commOptions.decipher = decipherAsCore;  // the client turns its encryption on at start-up
  commOptions.stampArrival = true;
  loopback::LoopbackCommService comm(*service, commOptions);
  for (const demo::DemoPerson& person : demo::kDemoPeople) comm.addAccount(person.id, appToken);
  loopback::LoopbackCalls calls(*service, comm);
  // Requests of kinds the demo does not keep are answered as done.
  service->onOtherTypes([](loopback::LoopbackLink& link, const MsgLiteInner& request) {
    if (request.has_clientno()) link.reply(request, 200);
  });

  if (!options.appBundle.empty() && !writeAppBundle(options.bundle, options.appBundle, *appServer, service->port())) {
    std::fprintf(stderr, "cannot write the app bundle %s\n", options.appBundle.c_str());
    return 1;
  }
  std::printf("application server:");
  for (const auto& host : appServer->hosts()) std::printf(" %s", host.c_str());
  std::printf("\ncommunication service: %s:%u\n", service->host(), service->port());
  std::printf("pictures served: %zu\n", world->pictureCount());
  std::printf("demo accounts:");
  for (const demo::DemoPerson& person : demo::kDemoPeople) std::printf(" %s %s", person.id, person.nickName);
  if (!options.appBundle.empty()) std::printf("\napp bundle: %s", options.appBundle.c_str());
  // An app signs in as the phone app does, not at launch: only then can it be called.
  std::printf("\nan app signs in to the communication service when its messages list or a chat opens (tab:1)");
  std::printf("\nready\n");
  std::fflush(stdout);

  // Says who signs in, so that a second app (or a test) knows when the first one is there:
  // every login hands the account a new link.
  std::map<std::string, std::string> linkSeen;
  std::size_t callEventsLogged = 0;
  const timespec tick{0, 100 * 1000 * 1000};
  while (sigtimedwait(&stopping, nullptr, &tick) < 0) {
    const std::vector<std::string> relayed = calls.relayed();
    for (; callEventsLogged < relayed.size(); ++callEventsLogged) {
      std::fprintf(stderr, "call: %s\n", relayed[callEventsLogged].c_str());
    }
    std::fflush(stderr);
    for (const demo::DemoPerson& person : demo::kDemoPeople) {
      const std::string link = comm.linkIdOf(person.id);
      if (link.empty() || linkSeen[person.id] == link) continue;
      linkSeen[person.id] = link;
      std::printf("signed in: %s %s\n", person.id, person.nickName);
      std::fflush(stdout);
    }
  }
  // The service's handlers use the messaging side and the relay: the service stops first.
  service->close();
  return 0;
}
