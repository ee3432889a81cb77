// placeholder replaced by the real program
int main() { return 1; }
