// Keeps a library folder valid while it has no sources of its own yet.
