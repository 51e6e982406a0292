// App core: settings store, shell helpers, navigation and start-up.
