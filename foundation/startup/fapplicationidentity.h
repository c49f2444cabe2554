#pragma once

#include <string>

// Who the program is: the maker's company name and the product string, which name the program's key
// in the user's settings store ("Software\" company "\" product). The application shell sets them at
// start-up; until then the defaults stand. Set before other threads start; read from any thread after.
class FApplicationIdentity {
public:
    static const std::string& companyName();
    static const std::string& productName();
    static void setCompanyName(const std::string& name);
    static void setProductName(const std::string& name);

    // "Software\" + company + "\" + product.
    static std::string settingsKey();
};
