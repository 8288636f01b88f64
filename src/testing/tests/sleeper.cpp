// A program that never ends by itself: the harness must kill it.
#include <windows.h>

int main() {
  Sleep(INFINITE);
  return 0;
}
