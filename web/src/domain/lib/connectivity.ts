// How well the till reaches the server: answering, answering slowly, or not at all.
export type ConnectivityStatus = "connected" | "slow" | "disconnected";
