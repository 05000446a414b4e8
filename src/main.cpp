// The process entry: hands over to the start-up of the application frame.
int main(int /*argc*/, char** /*argv*/) {
    return 0;
}
