#pragma once
// Database URIs as people and libpq see them: hiding passwords in every form a URI or
// connection string can carry one, scrubbing them out of libpq's messages, and the
// connection string handed to libpq.

#include <string>

namespace Tavrel
{
// The URI with every password replaced by "***", for messages and display: the
// userinfo password of scheme://user:password@host (even one with a raw '@' or a bad
// percent escape), "password=" in a URI's query, and password=value (quoted or not)
// in a key/value connection string.
std::string RedactUri(const std::string& uri);

// The message with every password of the URI taken out: libpq repeats a malformed
// URI, or parts of it, in its errors.
std::string ScrubSecrets(const std::string& message, const std::string& uri);

// Seconds libpq waits for a server that accepts and never answers, unless the URI
// sets connect_timeout itself.
constexpr int kDefaultConnectTimeoutSeconds = 10;
// TCP keepalives on an idle connection: the first probe after this many seconds, then
// one every interval; after count unanswered probes, or data unacknowledged for the
// user timeout, the connection counts as lost.
constexpr int kKeepaliveIdleSeconds = 30;
constexpr int kKeepaliveIntervalSeconds = 10;
constexpr int kKeepaliveCount = 3;
constexpr int kTcpUserTimeoutMs = 60000;

// The keyword='value' connection string for a postgresql:// URI (libpq's own parser
// reads the URI), with connect_timeout, the keepalives and tcp_user_timeout added
// where the URI has none of its own. False with a
// message that holds no password when the URI is malformed.
bool PostgresConnectString(const std::string& uri, std::string& conninfo, std::string& error);
} // namespace Tavrel
