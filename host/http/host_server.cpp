// HostHttpServerThread: the protocol layer's thread with the host's routes as its handler.
#include "host/http/host_server.h"

#include "host/http/file_branch.h"
#include "runtime/process.h"

namespace {

// Fills in what depends on the port. The result lives on the heap so that the handler can keep a
// plain pointer to it.
std::unique_ptr<RouteContext> Prepared(RouteContext context, int port) {
  context.port = port;
  // With no packed hashes the policy lists no hash source, so the start page's inline scripts
  // would not run.
  const EmbeddedFile* hashes = context.find_page ? context.find_page(kScriptHashesKey) : nullptr;
  context.start_page_policy = StartPagePolicy(hashes ? hashes->bytes : std::string_view(), port);
  if (!context.start_program) {
    context.start_program = [](const std::string& program, const std::string& folder) {
      return rt_process_start(program, {}, folder);
    };
  }
  return std::make_unique<RouteContext>(std::move(context));
}

}  // namespace

// context_ is declared before server_, so the port is read before the listener is moved away.
HostHttpServer::HostHttpServer(std::unique_ptr<RtServer> listener, RouteContext context, HttpLimits limits)
    : context_(Prepared(std::move(context), listener ? listener->port() : 0)),
      server_(
          std::move(listener),
          [routes = context_.get()](HttpExchange& exchange) { DispatchRequest(exchange, *routes); }, limits,
          "HostHttpServer") {}

// Ends the thread while the context its handler points to still exists.
HostHttpServer::~HostHttpServer() { stop(); }
