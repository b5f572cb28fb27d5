/*
 * Runs one HTTP POST through libcurl in small steps that do not wait. Start builds the handles and
 * options and returns nothing if a needed part fails; each step then performs the multi handle
 * once and looks for its completion message. OnData gathers the answer in body_ during those
 * steps, so the object must stay at one address while its transfer lives. Handles owns what
 * libcurl points at and releases it in a fixed order.
 */
#include "host/relay/post_transfer.h"

#include "runtime/web/curl_library.h"

// Declared in this order so the request's text and header list outlive the easy handle that points at
// them, and the easy handle is taken out of the multi handle before either is cleaned up.
struct PostTransfer::Handles {
  std::string request_body;
  curl_slist* headers = nullptr;
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  bool added = false;

  // The easy handle leaves the multi handle before either is cleaned up, and the header list is
  // freed last because the easy handle refers to it. Half-built sets are handled too: null handles
  // are skipped, and freeing a null list does nothing.
  ~Handles() {
    if (added) rt_curl::Loaded().multi_remove_handle(multi, easy);
    if (easy) rt_curl::Loaded().easy_cleanup(easy);
    if (multi) rt_curl::Loaded().multi_cleanup(multi);
    rt_curl::Loaded().slist_free_all(headers);
  }
};

PostTransfer::PostTransfer(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

// Defined here because destroying the unique_ptr needs the complete Handles type, which the header
// only declares.
PostTransfer::~PostTransfer() = default;

std::unique_ptr<PostTransfer> PostTransfer::Start(const std::string& url, const std::string& body,
                                                  const std::vector<std::string>& headers) {
  if (url.empty()) return nullptr;
  const rt_curl::Library* loaded = rt_curl::Load();
  if (!loaded) return nullptr;
  const rt_curl::Library& curl = *loaded;
  auto handles = std::make_unique<Handles>();
  handles->easy = curl.easy_init();
  handles->multi = curl.multi_init();
  if (!handles->easy || !handles->multi) return nullptr;
  for (const std::string& header : headers) {
    curl_slist* grown = curl.slist_append(handles->headers, header.c_str());
    // A failed append leaves the old list intact and still held in handles->headers, so the
    // destructor frees it on this return.
    if (!grown) return nullptr;
    handles->headers = grown;
  }
  // libcurl does not copy CURLOPT_POSTFIELDS data, so the body is kept in Handles. Moving the
  // unique_ptr later does not move the string.
  handles->request_body = body;
  CURL* easy = handles->easy;
  bool ok = curl.easy_setopt(easy, CURLOPT_URL, url.c_str()) == CURLE_OK;
  // Limits the transfer to HTTP and HTTPS whatever scheme the address carries; if the option is
  // refused, the start fails.
  ok = ok && curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
  curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // A transfer stopped while its name lookup runs leaves the lookup thread to finish on its own rather
  // than wait for it here on the UI thread.
  curl.easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
  // A redirect therefore ends as an ordinary finished answer with its 3xx status.
  curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl.easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl.easy_setopt(easy, CURLOPT_USERAGENT, "Quorlin");
  curl.easy_setopt(easy, CURLOPT_HTTPHEADER, handles->headers);
  curl.easy_setopt(easy, CURLOPT_POST, 1L);
  // The explicit size lets the body contain zero bytes; without it libcurl would measure it as a C
  // string.
  curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(handles->request_body.size()));
  curl.easy_setopt(easy, CURLOPT_POSTFIELDS, handles->request_body.data());
  curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, &PostTransfer::OnData);
  if (!ok) return nullptr;
  std::unique_ptr<PostTransfer> transfer(new PostTransfer(std::move(handles)));
  // Set only now because the callback needs the finished object's address.
  curl.easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  if (curl.multi_add_handle(transfer->handles_->multi, easy) != CURLM_OK) return nullptr;
  // Marks that the destructor must remove the handle; on the failed add above it stays false.
  transfer->handles_->added = true;
  return transfer;
}

size_t PostTransfer::OnData(char* data, size_t size, size_t count, void* self) {
  auto* transfer = static_cast<PostTransfer*>(self);
  const size_t bytes = size * count;
  // Exactly 64 MiB (67108864 bytes) is accepted and one byte more is not. The flag lets step name
  // the size as the cause instead of a plain write error.
  if (transfer->body_.size() + bytes > kMaxAnswerBytes) {
    transfer->too_large_ = true;
    return 0;  // ends the transfer with a write error
  }
  transfer->body_.append(data, bytes);
  return bytes;
}

PostTransfer::Step PostTransfer::step() {
  // An ended transfer keeps its result, so further calls do no work.
  if (state_ != Step::kRunning) return state_;
  const rt_curl::Library& curl = rt_curl::Loaded();
  int running = 0;
  const CURLMcode performed = curl.multi_perform(handles_->multi, &running);
  if (performed != CURLM_OK) {
    error_ = curl.multi_strerror(performed);
    body_.clear();
    return state_ = Step::kFailed;
  }
  int left = 0;
  while (CURLMsg* message = curl.multi_info_read(handles_->multi, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    // CURLE_OK means the exchange completed, not that the server agreed: a 401 or 500 also
    // finishes, with its status and body kept.
    if (message->data.result == CURLE_OK) {
      curl.easy_getinfo(handles_->easy, CURLINFO_RESPONSE_CODE, &status_);
      return state_ = Step::kFinished;
    }
    error_ = too_large_ ? "the answer is larger than 64 MiB" : curl.easy_strerror(message->data.result);
    // A partial answer is dropped on failure, so it cannot be taken for a whole one.
    body_.clear();
    return state_ = Step::kFailed;
  }
  return state_;
}
