#include "platform/gtk/asset_scheme.hpp"

#include <libsoup/soup.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "assets/page_policy.hpp"
#include "assets/path_mapping.hpp"
#include "config/build_settings.hpp"
#include "config/host_config.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace orbela::platform::gtk {

namespace {

struct SchemeData {
  std::string origin;  // "scheme://host", as config::origin_of gives it
  const assets::AssetTable* table;
  std::string policy;  // the pages' Content-Security-Policy
};

void fail_request(WebKitURISchemeRequest* request, GQuark domain, int code, const std::string& message) {
  GErrorPtr error(g_error_new_literal(domain, code, message.c_str()));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

void handle_request(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto* data = static_cast<const SchemeData*>(user_data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);

  // Only the one origin is served; anything else on the scheme names nothing. Only the authority is read
  // here: the path may hold any bytes, broken percent escapes included, and is the asset mapping's to decode.
  if (config::origin_of(uri) != data->origin)
    return fail_request(request, G_IO_ERROR, G_IO_ERROR_NOT_FOUND, std::string("no such origin: ") + uri);

  auto served = assets::serve(*data->table, webkit_uri_scheme_request_get_path(request));
  if (!served) {
    std::fprintf(stderr, "orbela: %s\n", served.error().message.c_str());
    const int code = served.error().kind == assets::ServeError::Kind::NotFound ? G_IO_ERROR_NOT_FOUND : G_IO_ERROR_FAILED;
    return fail_request(request, G_IO_ERROR, code, served.error().message);
  }

  auto* body = new std::vector<std::uint8_t>(std::move(served->body));
  GBytesPtr bytes(g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); },
                                             body));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
  const std::string content_type(served->content_type);
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  // With explicit headers WebKit takes the type from them, so it is repeated there.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", data->policy.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Referrer-Policy", "no-referrer");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const std::string& scheme, const std::string& host,
                           const assets::AssetTable& table) {
  std::string api_origin = config::origin_of(std::string(build::api_base_url));
  // Test builds only: a test that puts its own server between the window and the service names its origin.
  if (const char* test_origin = build::update_test_settings ? std::getenv("ORBELA_TEST_API_ORIGIN") : nullptr;
      test_origin && *test_origin)
    api_origin += (api_origin.empty() ? "" : " ") + config::origin_of(test_origin);
  auto* data = new SchemeData{config::origin_of(scheme + "://" + host), &table, assets::page_security_policy(api_origin)};
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), handle_request, data,
                                         [](gpointer p) { delete static_cast<SchemeData*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace orbela::platform::gtk
