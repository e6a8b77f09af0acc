namespace ta {
const char* EngineVersion() { return "0.1"; }
}  // namespace ta
