// The precompiled test headers need a target of their own to be built once.
int main() { return 0; }
