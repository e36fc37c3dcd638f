// Compiles the test executables' shared precompiled header; it has no code of its own.
