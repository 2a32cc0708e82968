// The account page's reads: each procedure's key and how it is asked.
import { queryOptions } from "@tanstack/react-query";
import type { ServerClient } from "../../../platform/server/client";
import { procedureKey } from "../../../platform/server/query-client";

export function myProfileQuery(server: ServerClient) {
  return queryOptions({ queryKey: procedureKey("auth.myProfile"), queryFn: () => server.auth.myProfile.query() });
}

export function myTilesQuery(server: ServerClient) {
  return queryOptions({ queryKey: procedureKey("pos.terminals.myTiles"), queryFn: () => server.pos.terminals.myTiles.query() });
}

export function myBusinessesQuery(server: ServerClient) {
  return queryOptions({
    queryKey: procedureKey("auth.myBackOfficeBusinesses"),
    queryFn: () => server.auth.myBackOfficeBusinesses.query(),
  });
}
