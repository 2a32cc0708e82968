// The bytes a TCP peer has acknowledged on one connection, as the system
// counts them. The count outlives a reset, which empties the send queue the
// other counts are read from: after a printer hangs up it is still what its
// end took. It sits apart from the stream code because the kernel's
// description of the count cannot share a translation unit with the C
// library's networking headers.
#pragma once

#include <cstdint>
#include <optional>

namespace tivra::printing {

// Nothing when the system cannot tell (not a TCP socket, an older kernel).
std::optional<std::uint64_t> tcp_bytes_acknowledged(int socket);

}  // namespace tivra::printing
