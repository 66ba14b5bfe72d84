"""A broken accessibility bus launcher on the session bus: org.a11y.Status
says a reader is on, and org.a11y.Bus.GetAddress fails, as a launcher that
crashed or was misconfigured answers. Prints "ready" once it owns the name,
then "GetAddress" for each call and "Get IsEnabled" for each question,
flushed, for its test to count. Status.Set
changes a setting and signals it, as the real launcher does.

usage: broken_a11y_bus.py
"""

import sys

from gi.repository import Gio, GLib

INTERFACES = """
<node>
  <interface name="org.a11y.Bus">
    <method name="GetAddress"><arg type="s" direction="out"/></method>
  </interface>
  <interface name="org.a11y.Status">
    <property name="IsEnabled" type="b" access="readwrite"/>
    <property name="ScreenReaderEnabled" type="b" access="readwrite"/>
  </interface>
</node>
"""
settings = {"IsEnabled": True, "ScreenReaderEnabled": False}


def call(connection, sender, path, interface, method, parameters, invocation):
    print(method, flush=True)
    invocation.return_dbus_error("org.freedesktop.DBus.Error.Failed", "no accessibility bus here")


def get(connection, sender, path, interface, name):
    print("Get " + name, flush=True)
    return GLib.Variant("b", settings[name])


def set_property(connection, sender, path, interface, name, value):
    settings[name] = value.get_boolean()
    connection.emit_signal(None, path, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                           GLib.Variant("(sa{sv}as)", (interface, {name: GLib.Variant("b", settings[name])}, [])))
    return True


def main():
    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    info = Gio.DBusNodeInfo.new_for_xml(INTERFACES)
    connection.register_object("/org/a11y/bus", info.interfaces[0], call, None, None)
    connection.register_object("/org/a11y/bus", info.interfaces[1], None, get, set_property)
    loop = GLib.MainLoop()
    Gio.bus_own_name_on_connection(connection, "org.a11y.Bus", Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                                   lambda *_: print("ready", flush=True), lambda *_: loop.quit())
    loop.run()
    return 1  # the name was lost, or never had


if __name__ == "__main__":
    sys.exit(main())
