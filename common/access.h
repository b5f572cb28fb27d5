// Who may use a program's local server. The pages it serves (the editor page, its libraries and the
// preview; a standalone application's page and files) all come from that server's own origin; any other
// web page (directly, from a frame or through a rebound host name) is turned away before a route runs,
// and so is any local program without the per-run token on the editor host's routes that need it.
#pragma once
#include <string_view>

struct HttpRequest;

namespace common {

// The header that carries the per-run token on the routes that write, rename, start or list.
inline constexpr std::string_view kHostTokenHeader = "X-Quorlin-Token";

// 0 when the request may go on, else the status of its refusal:
// - 400: no Host header, or more than one;
// - 421: a Host other than 127.0.0.1 or localhost with this server's port (a rebound name);
// - 403: an Origin other than this server's own, or fetch metadata that names another site.
int CheckRequestSource(const HttpRequest& request, int port);

// The content security policy that the servers send with the pages that run a design (the editor's preview
// and a standalone program's page): nothing is framed, no plug-in, <base> or form leads elsewhere, and no
// page may frame it. What may run as script the page says itself, in its own policy (a meta element made
// when it was exported): only the page's own scripts, by their hashes, and the program's script files.
// Pictures, media, fonts and requests stay open: a design may show remote pictures, and its flows talk to
// any server.
inline constexpr std::string_view kDesignPagePolicy =
    "object-src 'none'; frame-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// True when the request carries exactly `token` in the token header (compared in constant time).
// An empty expected token matches nothing, so a server started without one refuses every such route.
bool HasHostToken(const HttpRequest& request, std::string_view token);

}  // namespace common
