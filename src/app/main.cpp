// Quillmar entry point: parses the command line and starts the engine with the chosen back end.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("Quillmar %s\n", QM_VERSION);
      return 0;
    }
  }
  std::fprintf(stderr, "quillmar: nothing to run yet\n");
  return 1;
}
