#include <cstdio>
int main() { std::puts("cabinet-sort: starting"); return 0; }
