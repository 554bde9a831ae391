// The unit a precompiled header is made in; it adds nothing to any program.
int main()
{
    return 0;
}
