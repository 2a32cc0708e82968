// The SQL plug-in's commands, "plugin:sql|load", "plugin:sql|select" and
// "plugin:sql|execute", over one SqlBridge. Which window may call which is the
// dispatcher's permission check; the bridge checks what each statement does.
// The till's window's calls run one at a time on a thread of their own, in
// the order of the queue (`sql_queue.h`), which keeps a page's transaction
// from every other page's calls. The other windows read through a read-only
// connection of their own on another thread, one call in flight per page,
// with a short budget; while the till's connection waits to commit, their
// read is interrupted rather than waited for.
//
// A transaction that a page opens is that page's to end. When the page goes
// (it reloads, or its window closes) with one still open, the transaction is
// rolled back before the next call runs, and what that page still sent for
// it is refused: otherwise the next page's writes would land inside it and be
// lost with it, and its reads would see work left half done.
#pragma once

#include <memory>

#include "kernel/dispatcher.h"
#include "offline_db/sql_bridge.h"
#include "offline_db/sql_queue.h"

namespace tivra::till {

// Registers the commands over the till's database: "sqlite:tivra-offline.db"
// in the application data folder, with the offline migration list.
void register_sql_commands(CommandTable& table);

// The same over a bridge of the caller's (tests, tools).
void register_sql_commands(CommandTable& table, std::shared_ptr<offline_db::SqlBridge> bridge,
                           SqlQueueOptions queue_options = {});

}  // namespace tivra::till
