// The target that compiles the precompiled headers: it has nothing of its own.
