#include <cstdio>

int main() {
  std::puts("cityrun");
  return 0;
}
