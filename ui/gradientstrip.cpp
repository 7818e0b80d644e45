// placeholder until its change lands
