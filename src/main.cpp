#include <cstdio>
int main() { std::puts("swiperun"); return 0; }
