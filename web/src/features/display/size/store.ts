// The display size's store is the platform's, which the settings read too.
export * from "../../../platform/shell/display-size";
