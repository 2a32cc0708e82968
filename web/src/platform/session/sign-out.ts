// Signing out can be asked from anywhere in the page; the signed-in frame
// takes the ask from the bus and decides which questions to ask first.
import { offer } from "../bus/bus";

export function requestSignOut(): void {
  offer("session:sign-out");
}
