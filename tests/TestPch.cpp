// The object the test programs precompiled header is built for.
