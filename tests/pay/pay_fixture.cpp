// Storage of the fixture's shared server.
#include "pay_fixture.h"

qmtest::PayServer* qmtest::PayFixture::server_ = nullptr;
