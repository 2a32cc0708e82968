// Every change of the local basket and the parked orders runs on this one
// queue, so that two calls that overlap never both read the same basket and
// one of them loses the other's line.
import { oneAtATime } from "../../lib/one-at-a-time";

export const basketQueue = oneAtATime();
