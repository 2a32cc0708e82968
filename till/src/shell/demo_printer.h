// The demo's receipt printer: a network printer's "host:port" that the run
// command names in TIVRA_DEMO_PRINTER when it starts the virtual printer.
// The page prints its receipts and reports there for as long as this device
// has no printer settings of its own; a till without the variable has none.
#pragma once

#include <string>
#include <string_view>

namespace tivra::till::shell {

// `text` when it is a network printer's address: a host name or IPv4
// address, a colon and a port from 1 to 65535; otherwise empty.
std::string demo_printer_address(std::string_view text);

// TIVRA_DEMO_PRINTER's address, or empty when it is unset or no address
// (logged), so the page is never handed a connection it cannot use.
std::string demo_printer_from_env();

}  // namespace tivra::till::shell
