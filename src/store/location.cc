/*
 * Masks the passwords in a PostgreSQL URI, either to display the URI itself or to clean a text
 * that may quote it. Both public functions first test the scheme and hand back their input
 * unchanged for other locations. For a URI they share one parse, which yields the password span in
 * the user part and the parameter string, and each then walks the "&"-separated parameters itself.
 */
#include "store/location.h"

#include <cctype>

namespace tavo::store {

namespace {

constexpr std::string_view kMask = "***";

// `prefix` must be in lower case, since only the characters of `text` are lowered.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;  // begin == end: none
};

// Where the URI's passwords lie: in "user:password@" before the host, and as the values of
// "password=" parameters after "?".
void passwordSpans(std::string_view uri, Span& inUser, std::string_view& parameters,
                   std::size_t& parametersAt) {
  std::size_t scheme = uri.find("://");
  std::size_t authority = scheme == std::string_view::npos ? 0 : scheme + 3;
  std::size_t authorityEnd = uri.find_first_of("/?", authority);
  if (authorityEnd == std::string_view::npos) authorityEnd = uri.size();
  // The last "@" ends the user part: a password may hold "@" only percent-encoded, but a
  // careless one is masked whole all the same.
  std::size_t at = uri.rfind('@', authorityEnd);
  if (at != std::string_view::npos && at >= authority) {
    // The first colon ends the user name, so "ana:a:b@h" gives the span "a:b". In "ana@host:5432"
    // the colon lies after the "@", is a port's, and gives no span.
    std::size_t colon = uri.find(':', authority);
    if (colon != std::string_view::npos && colon < at) inUser = {colon + 1, at};
  }
  std::size_t question = uri.find('?', authority);
  parametersAt = question == std::string_view::npos ? uri.size() : question + 1;
  // A view into `uri`, valid only as long as the caller's text; empty when there is no "?".
  parameters = uri.substr(parametersAt);
}

}  // namespace

bool isServerLocation(std::string_view location) {
  return startsWithIgnoringCase(location, "postgresql://") ||
         startsWithIgnoringCase(location, "postgres://");
}

std::string shownLocation(std::string_view location) {
  if (!isServerLocation(location)) return std::string(location);
  Span user;
  std::string_view parameters;
  std::size_t parametersAt = 0;
  passwordSpans(location, user, parameters, parametersAt);
  std::string shown;
  if (user.begin != user.end) {
    shown.append(location.substr(0, user.begin)).append(kMask);
    // From the "@" through the "?", both kept.
    shown.append(location.substr(user.end, parametersAt - user.end));
  } else {
    shown.append(location.substr(0, parametersAt));
  }
  std::size_t start = 0;
  while (start <= parameters.size()) {
    std::size_t amp = parameters.find('&', start);
    if (amp == std::string_view::npos) amp = parameters.size();
    std::string_view pair = parameters.substr(start, amp - start);
    if (startsWithIgnoringCase(pair, "password=")) {
      // The name comes out in lower case however it was written: "PASSWORD=x" shows as
      // "password=***".
      shown.append("password=").append(kMask);
    } else {
      shown.append(pair);
    }
    if (amp < parameters.size()) shown += '&';
    start = amp + 1;
  }
  return shown;
}

std::string withoutPassword(std::string text, std::string_view location) {
  if (!isServerLocation(location)) return text;
  Span user;
  std::string_view parameters;
  std::size_t parametersAt = 0;
  passwordSpans(location, user, parameters, parametersAt);
  auto mask = [&text](std::string_view secret) {
    // An empty secret is found at every position, so the loop below would insert masks forever.
    if (secret.empty()) return;
    for (std::size_t at = text.find(secret); at != std::string::npos;
         at = text.find(secret, at + kMask.size())) {
      // The search resumes after the inserted mask; otherwise a secret of "*" would match inside
      // it without end.
      text.replace(at, secret.size(), kMask);
    }
  };
  // The whole URI first, so that what is left of it reads as the shown location.
  std::string shown = shownLocation(location);
  if (shown != location) {
    for (std::size_t at = text.find(location); at != std::string::npos;
         at = text.find(location, at + shown.size())) {
      text.replace(at, location.size(), shown);
    }
  }
  // Without a user password both ends are 0 and the empty view is ignored by `mask`.
  mask(location.substr(user.begin, user.end - user.begin));
  std::size_t start = 0;
  while (start < parameters.size()) {
    std::size_t amp = parameters.find('&', start);
    if (amp == std::string_view::npos) amp = parameters.size();
    std::string_view pair = parameters.substr(start, amp - start);
    // 9 is the length of "password=".
    if (startsWithIgnoringCase(pair, "password=")) mask(pair.substr(9));
    start = amp + 1;
  }
  return text;
}

}  // namespace tavo::store
