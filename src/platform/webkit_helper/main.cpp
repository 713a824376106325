// quillmar-webview URL: shows one page in its own window and reports to the game, one line per
// event on standard output: "started ADDRESS" whenever a page starts loading (also for
// navigations made by script), and nothing more when the window closes (end of output).
// The game ends it with SIGTERM.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

namespace {

void Report(const char* uri) {
  if (!uri) return;
  // One line per event: an address with a line break in it would split, so those go out cut.
  printf("started ");
  for (const char* p = uri; *p && *p != '\n' && *p != '\r'; ++p) putchar(*p);
  putchar('\n');
  fflush(stdout);
}

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer) {
  // A navigation's address is known here, before the load starts; webkit_web_view_get_uri() at
  // load start may still give the old one for a script navigation.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    WebKitURIRequest* req = webkit_navigation_action_get_request(action);
    if (webkit_navigation_action_is_redirect(action) == FALSE) Report(webkit_uri_request_get_uri(req));
  }
  return FALSE;  // default handling
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  // A server redirect reaches the page under a new address: report that one too.
  if (event == WEBKIT_LOAD_REDIRECTED) Report(webkit_web_view_get_uri(view));
}

gboolean OnTlsError(WebKitWebView*, gchar*, GTlsCertificate*, GTlsCertificateFlags, gpointer) {
  fprintf(stderr, "quillmar-webview: the page's certificate is not trusted\n");
  return FALSE;  // WebKit shows its error page; nothing is loaded from an untrusted server
}

gboolean OnSigTerm(gpointer) {
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || strncmp(argv[1], "https://", 8) != 0) {
    fprintf(stderr, "usage: quillmar-webview https://ADDRESS\n");
    return 2;
  }
  // The page goes away with the game, even when the game ends without closing it.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() == 1) return 0;
  gtk_init(&argc, &argv);
  // Test servers with their own authority: QM_WEBVIEW_CA names its certificate file.
  WebKitWebContext* context = webkit_web_context_get_default();
  if (const char* ca = getenv("QM_WEBVIEW_CA"); ca && *ca) {
    GError* err = nullptr;
    GTlsCertificate* cert = g_tls_certificate_new_from_file(ca, &err);
    if (cert) {
      webkit_web_context_allow_tls_certificate_for_host(context, cert, "127.0.0.1");
      g_object_unref(cert);
    } else {
      fprintf(stderr, "quillmar-webview: cannot read QM_WEBVIEW_CA: %s\n", err->message);
      g_error_free(err);
    }
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Payment");
  gtk_window_set_default_size(GTK_WINDOW(window), 480, 800);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(OnTlsError), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_unix_signal_add(SIGTERM, OnSigTerm, nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
